#include "echo_server.h"

TResult TCEchoServer::processQuery(TResult& /*status*/) {
    return outBuf()->setData(inBuf()->payload(), inBuf()->dataSize());
}
