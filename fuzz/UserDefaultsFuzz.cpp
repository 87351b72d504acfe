// The user defaults file: every stored value reads, whatever the file holds.
#include "FuzzSupport.h"
#include "Platform/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = FuzzSupport::scratch() / "settings.json";
    FuzzSupport::writeBytes(file, FuzzSupport::view(data, size));
    Platform::UserDefaults defaults(file);
    auto all = defaults.dictionary();
    (void)defaults.date("when");
    (void)defaults.string("name");
    return static_cast<int>(all.size() * 0);
}
