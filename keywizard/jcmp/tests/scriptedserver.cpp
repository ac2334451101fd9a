/*
 * Runs the HTTP server on its own thread while the test scripts replies and reads back requests
 * from another. Every GET and POST goes through one handler, which records the request and then
 * looks up its path among the scripted replies. Both collections are shared between the threads
 * and guarded by one mutex. Readers receive copies, so they can inspect them without holding the
 * lock.
 */
#include "scriptedserver.h"

#include <stdexcept>

std::string TCReceivedRequest::header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

TCScriptedServer::TCScriptedServer() {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    };
    // The pattern matches any path, so unscripted requests are recorded too.
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the test server could not bind to 127.0.0.1");
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The socket already listens after the bind; wait until the accept loop runs as well.
    while (!server_.is_running()) {
        std::this_thread::yield();
    }
}

TCScriptedServer::~TCScriptedServer() {
    server_.stop();
    // stop() makes the listening call return; joining first would wait forever.
    thread_.join();
}

std::string TCScriptedServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TCScriptedServer::script(const std::string& path, TCScriptedReply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

std::vector<TCReceivedRequest> TCScriptedServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<TCReceivedRequest> TCScriptedServer::receivedFor(const std::string& path) const {
    std::vector<TCReceivedRequest> matching;
    // received() takes the lock itself, and the mutex is not recursive, so it must not be held
    // here.
    for (const TCReceivedRequest& request : received()) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

void TCScriptedServer::answer(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so a request answered with 404 still counts.
    received_.push_back({request.method, request.path, request.body, request.headers});
    const auto found = replies_.find(request.path);
    if (found == replies_.end()) {
        response.status = 404;
        return;
    }
    response.status = found->second.status;
    for (const auto& [name, value] : found->second.headers) {
        response.set_header(name, value);
    }
    if (!found->second.body.empty()) {
        response.set_content(found->second.body, "application/json; charset=utf-8");
    }
}

std::string resultReply(const std::string& code, const std::string& message,
                        const std::string& more) {
    // Inserted as raw JSON: a code of 0 becomes a number and a quoted "0" becomes text.
    return "{\"result\":{\"code\":" + code + ",\"message\":\"" + message + "\"}" + more + "}";
}
