// The keep list: a file either decodes whole or throws; what decodes saves and loads back unchanged.
#include "FuzzSupport.h"
#include "Wrenbase/Removal/KeepList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = FuzzSupport::scratch() / "keep.json";
    FuzzSupport::writeBytes(file, FuzzSupport::view(data, size));
    Wrenbase::KeepList list(file);
    std::vector<std::string> paths;
    try {
        paths = list.load();
    } catch (const std::exception&) {
        return 0;
    }
    Wrenbase::KeepList copy(FuzzSupport::scratch() / "copy/keep.json");
    copy.save(paths);
    if (copy.load() != paths) {
        std::abort();
    }
    return 0;
}
