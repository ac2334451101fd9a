// Work done once when the library is loaded; nothing is undone at unload.
#include <mutex>

#include <baselib/logging.h>
#include <baselib/translation.h>

#include "pstorage_errors.h"
#include "securelink/errors.h"
#include "securelink/settings.h"
#include "trace.h"

namespace {

void loadLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        csAddDbgMaskDescriptor(kSecurelinkTraceMask, TR_NOOP("Сокеты и кадры запросов"));
        installPStorageErrorTexts();
        installErrorFunc();
        KSStartSockets();
        ZQ_HLogText(0, "WINAPI DllEntryPoint");
    });
}

__attribute__((constructor)) void securelinkLoaded() {
    loadLibrary();
}

}  // namespace
