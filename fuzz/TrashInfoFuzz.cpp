// A .trashinfo file beside an item in a Trash.
#include "FuzzSupport.h"
#include "Platform/Trash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto item = FuzzSupport::scratch() / "Trash/files/item";
    FuzzSupport::writeBytes(Platform::trashInfoPath(item), FuzzSupport::view(data, size));
    (void)Platform::readTrashInfo(item);
    return 0;
}
