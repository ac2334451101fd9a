// The hsmproxy log, shared by the module and the codec.
//
// rpc_log formats one message like printf and hands the line "WARNING: <text>\n" (cut to 1023
// characters) to the system log at LOG_WARNING, or to the hook when one is set. The hook is for
// tests that read the messages; it is not exported from libhsmproxy.so.
#pragma once

namespace hsmproxy {

using rpc_log_hook = void (*)(const char* line);

void rpc_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Null restores the system log.
void rpc_set_log_hook(rpc_log_hook hook);

}  // namespace hsmproxy
