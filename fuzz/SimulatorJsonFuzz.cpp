// The simulator tool's JSON documents (device list, pair list, runtime list) and the dates inside them.
#include "FuzzSupport.h"
#include "Wrenbase/SaturatingSum.h"
#include "WrenbaseDirect/Simulators.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(FuzzSupport::view(data, size));
    using WrenbaseDirect::Simulators;
    (void)Simulators::decodeDevices(text);
    (void)Simulators::pairedNames(text);
    if (auto runtimes = Simulators::decodeRuntimes(text)) {
        std::int64_t total = 0;
        for (const auto& runtime : *runtimes) {
            total = Wrenbase::addSaturating(total, runtime.bytes);
        }
        (void)total;
    }
    (void)WrenbaseDirect::parseISODate(text);
    return 0;
}
