// Property lists, binary and XML: any bytes give a value or no answer, never a crash, an abort or a blow-up.
#include "FuzzSupport.h"
#include "Platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto plist = Platform::PropertyList::decode(std::string(FuzzSupport::view(data, size)));
    if (plist) {
        (void)plist->string("CFBundleIdentifier");
        (void)plist->date("Last Backup Date");
    }
    return 0;
}
