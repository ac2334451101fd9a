// The hsmproxy log, shared by the module and the codec.
//
// rpcLog formats one message like printf and hands the line "WARNING: <text>\n" (cut to 1023
// characters) to the system log at LOG_WARNING, or to the hook when one is set. The hook is for
// tests that read the messages; it is not exported from libhsmproxy.so.
#pragma once

namespace hsmproxy {

using RpcLogHook = void (*)(const char* line);

void rpcLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Null restores the system log.
void rpcSetLogHook(RpcLogHook hook);

}  // namespace hsmproxy
