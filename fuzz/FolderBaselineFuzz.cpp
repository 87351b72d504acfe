// "folder-baseline.json", the folder sizes kept from an earlier scan.
#include "FuzzSupport.h"
#include "Platform/ClockDate.h"
#include "Spacewren/Services/FolderBaseline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = Spacewren::FolderBaseline::decode(FuzzSupport::view(data, size));
    if (decoded) {
        // The age check as the folder map makes it, at either end of the clock.
        (void)Platform::secondsBetween(decoded->date, Platform::latestClockDate);
        (void)Platform::secondsBetween(decoded->date, Platform::earliestClockDate);
        // What was read can be written again and read back.
        if (!Spacewren::FolderBaseline::decode(decoded->encode())) {
            std::abort();
        }
    }
    return 0;
}
