// Feeds the input to the compiled-catalog reader twice: a refused catalog adds nothing, and
// adding an accepted one again changes nothing (texts already present keep their translation).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mo_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TCMoCatalog catalog;
    const bool accepted = catalog.addData(bytes);
    const std::size_t entries = catalog.size();
    if (!accepted && entries != 0) {
        std::abort();
    }
    if (catalog.addData(bytes) != accepted || catalog.size() != entries) {
        std::abort();
    }
    catalog.find(bytes.substr(0, bytes.find('\0')));
    return 0;
}
