// TCServerClientTrash: the removed connections and the one thread that destroys them.
#include <mutex>

#include <baselib/logging.h>
#include <baselib/translation.h>

#include "securelink/extserver.h"

TCServerClientTrash::TCServerClientTrash(TCSIOSocketsServer* server)
    : TCMTQieueTmpl<TCSIOServerClient>(16, 64), server_(server) {}

TCServerClientTrash::~TCServerClientTrash() {
    stop();
}

TResult TCServerClientTrash::start() {
    if (thread_.joinable()) {
        return kResultOk;
    }
    stopEvent_.reset();
    finished_.reset();
    thread_ = std::thread(&TCServerClientTrash::run, this);
    threadId_ = thread_.get_id();
    return kResultOk;
}

void TCServerClientTrash::stop() {
    if (thread_.joinable()) {
        stopEvent_.set();
        if (finished_.wait(kStopTimeoutMs)) {
            thread_.join();
        } else {
            // A thread cannot be killed here; it is left to end on its own.
            ZQ_HLogText(
                0, vdnTranslateString("Прибиваем поток удаления клиентов, ret = WAIT_TIMEOUT"));
            thread_.detach();
        }
    }
    freeQueued();
}

void TCServerClientTrash::run() {
    // The stop event comes first: a stop wins over work that arrived at the same time.
    while (TCEvent::waitAny({&stopEvent_, &event()}, kWaitMs) != 0) {
        freeQueued();
    }
    finished_.set();
}

void TCServerClientTrash::freeQueued() {
    while (std::unique_ptr<TCSIOServerClient> client = takeFirst()) {
        client->TCThreadObject::setActive(false);
        client->stop(TCSServerSocket::kStopTimeoutMs);
        // The message thread may hold one of its requests: destroyed only between two requests,
        // after the last requests it posted before its thread ended are gone.
        TCBaseMessagesServer* messages = server_ != nullptr ? server_->getMsgServer() : nullptr;
        std::unique_lock<TCCriticalSection> serving;
        if (messages != nullptr) {
            serving = std::unique_lock(messages->servingLock());
        }
        if (server_ != nullptr) {
            server_->cleanQueue(client.get());
        }
        client.reset();
    }
}
