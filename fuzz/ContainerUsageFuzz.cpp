// The container tool's usage report (one JSON object per line) and the sizes in it.
#include "FuzzSupport.h"
#include "WrenbaseDirect/DockerCLI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(FuzzSupport::view(data, size));
    using WrenbaseDirect::DockerUsage;
    DockerUsage usage = WrenbaseDirect::DockerCLI::parseUsage(text);
    for (auto part : {DockerUsage::Part::images, DockerUsage::Part::containers, DockerUsage::Part::volumes,
                      DockerUsage::Part::buildCache}) {
        (void)usage.reclaimable(part);
    }
    (void)WrenbaseDirect::DockerCLI::parseSize(text);
    return 0;
}
