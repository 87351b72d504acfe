// The application's records of what it trashed: whatever the file holds, reading never fails and every record
// read names a trash path and a file type.
#include "FuzzSupport.h"
#include "Wrenbase/Removal/TrashedItems.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = FuzzSupport::scratch() / "trashed-items.log";
    FuzzSupport::writeBytes(file, FuzzSupport::view(data, size));
    const Wrenbase::TrashedItems records{file};
    for (const auto& [path, item] : records.byTrashPath()) {
        if (path.empty() || path != item.trashPath || item.kind == 0) {
            std::abort();
        }
    }
    return 0;
}
