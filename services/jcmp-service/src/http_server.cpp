#include "http_server.h"

#include "console.h"

#include <httplib.h>

#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

constexpr std::size_t kMaxBodySize = 1024 * 1024;
constexpr std::size_t kWorkerThreads = 16;

// cpp-httplib listens with a backlog of 5; many clients connecting at once would see their
// connections dropped and retried for seconds. Listening again on the bound socket widens it.
class TJcmpHttpServer : public httplib::Server {
  public:
    bool widenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
    // Ends the accept loop whether or not it has begun (httplib's stop() does nothing before
    // the loop runs, so a signal that comes early would be lost).
    void shutdownListener() { ::shutdown(svr_sock_, SHUT_RDWR); }
};

void send(httplib::Response& response, const TJcmpReply& reply) {
    response.status = reply.httpStatus;
    // A path may carry bytes that are no UTF-8 into a message; they are replaced, not refused.
    response.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json; charset=utf-8");
}

// The routes let through at most nine digits, which always fit.
int classArgument(const httplib::Request& request) {
    return std::stoi(request.matches[1].str());
}

// Replies of the library's own refusals (no route, a body above the limit) get a result too.
httplib::Server::HandlerResponse replyToRefusal(const httplib::Request& request,
                                                httplib::Response& response) {
    if (!response.body.empty()) {
        return httplib::Server::HandlerResponse::Unhandled;
    }
    TJcmpOutcome outcome;
    if (response.status == 404) {
        outcome = {kJcmpUnknownPath, formatText(TR_NOOP("Неизвестная операция: %s %s"),
                                                request.method.c_str(), request.path.c_str())};
    } else if (response.status == 413) {
        outcome = {kJcmpTooLarge,
                   formatText(TR_NOOP("Размер тела запроса превышает допустимый (%zu байт)"),
                              kMaxBodySize)};
    } else {
        outcome = {kJcmpBadRequest, formatText(TR_NOOP("Неверный запрос"))};
    }
    const int status = response.status;
    send(response, resultReply(outcome));
    response.status = status;
    return httplib::Server::HandlerResponse::Handled;
}

void routes(httplib::Server& server, TJcmpService& service) {
    server.Post("/register",
                [&service](const httplib::Request& request, httplib::Response& response) {
                    send(response, service.registerObject(request.body));
                });
    server.Post("/issue", [&service](const httplib::Request& request, httplib::Response& response) {
        send(response, service.issueObject(request.body));
    });
    server.Get(R"(/status/(-?\d{1,9})/([^/]+))",
               [&service](const httplib::Request& request, httplib::Response& response) {
                   send(response, service.status(classArgument(request), request.matches[2]));
               });
    server.Get(R"(/load/(-?\d{1,9})/([^/]+))",
               [&service](const httplib::Request& request, httplib::Response& response) {
                   send(response, service.load(classArgument(request), request.matches[2]));
               });
    server.Get("/issuingRestrictions",
               [&service](const httplib::Request&, httplib::Response& response) {
                   send(response, service.issuingRestrictions());
               });
}

}  // namespace

int serveJcmp(const TListenAddress& address, TJcmpService& service) {
    // The signals are taken by one thread with sigwait; every other thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TJcmpHttpServer server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server.set_payload_max_length(kMaxBodySize);
    server.set_error_handler(httplib::Server::HandlerWithResponse(replyToRefusal));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            send(response,
                 resultReply({kJcmpInternal, formatText(TR_NOOP("Внутренняя ошибка службы"))}));
        });
    routes(server, service);

    int port = address.port;
    const bool bound = port == 0 ? (port = server.bind_to_any_port(address.host)) > 0
                                 : server.bind_to_port(address.host, port);
    if (!bound || !server.widenBacklog()) {
        complain(TR_NOOP("Не удалось открыть адрес %s:%d для приема запросов\n"),
                 address.host.c_str(), address.port);
        return 1;
    }
    std::atomic<bool> signalled = false;
    std::thread stopper([&server, &signalled, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        server.shutdownListener();
    });
    std::printf("jcmp-service: ready on %s\n", serviceUrl(address.host, port).c_str());
    std::fflush(stdout);
    server.listen_after_bind();
    if (!signalled) {
        // The accept loop failed on its own; the stopper still waits for its signal.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    return signalled ? 0 : 1;
}
