// A registration service for tests: a cpp-httplib server on 127.0.0.1 (a port of the system's
// choice) that answers each path with the reply scripted for it (404 with an empty body for any
// other) and records every request it receives.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TCScriptedReply {
    int status = 200;
    std::string body;
    httplib::Headers headers;
};

struct TCReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;

    std::string header(const std::string& name) const;
};

class TCScriptedServer {
  public:
    // Listening when the constructor returns.
    TCScriptedServer();
    ~TCScriptedServer();
    TCScriptedServer(const TCScriptedServer&) = delete;
    TCScriptedServer& operator=(const TCScriptedServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string url(const std::string& path = {}) const;

    void script(const std::string& path, TCScriptedReply reply);
    std::vector<TCReceivedRequest> received() const;
    // The requests received for one path.
    std::vector<TCReceivedRequest> receivedFor(const std::string& path) const;

  private:
    void answer(const httplib::Request& request, httplib::Response& response);

    mutable std::mutex mutex_;
    std::map<std::string, TCScriptedReply> replies_;
    std::vector<TCReceivedRequest> received_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// A body of the form the service answers every operation with: {"result":{"code":...,
// "message":...}} and further members (JSON text, each with its leading comma) after it.
std::string resultReply(const std::string& code, const std::string& message,
                        const std::string& more = {});
