// What the system data report reads (the input split at "\n--\n"): the memory figures, the disk tool's
// answer about the boot-support volume and the backup tool's snapshot list, the tools being small scripts
// that print the fuzzed bytes.
#include "FuzzSupport.h"
#include "WrenbaseDirect/SystemDataInspector.h"

#include <sys/stat.h>

namespace {

// An executable script that prints the file `output`.
std::string printingTool(const std::string& name, const std::filesystem::path& output) {
    auto path = FuzzSupport::scratch() / name;
    FuzzSupport::writeBytes(path, "#!/bin/sh\nexec cat '" + output.native() + "'\n");
    ::chmod(path.c_str(), 0755);
    return path.native();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [meminfo, rest] = FuzzSupport::split(FuzzSupport::view(data, size), "\n--\n");
    auto [diskutil, tmutil] = FuzzSupport::split(rest, "\n--\n");
    const auto& folder = FuzzSupport::scratch();
    static const std::string diskTool = printingTool("diskutil", folder / "diskutil.out");
    static const std::string backupTool = printingTool("tmutil", folder / "tmutil.out");
    FuzzSupport::writeBytes(folder / "meminfo", meminfo);
    FuzzSupport::writeBytes(folder / "diskutil.out", diskutil);
    FuzzSupport::writeBytes(folder / "tmutil.out", tmutil);

    using WrenbaseDirect::SystemDataInspector;
    (void)SystemDataInspector::swapUsedBytes(folder / "meminfo");
    (void)SystemDataInspector::prebootBytes(diskTool);
    for (const auto& name : SystemDataInspector::localSnapshots(backupTool)) {
        (void)SystemDataInspector::snapshotDate(name);
    }
    (void)SystemDataInspector::snapshotDate(std::string(tmutil));
    return 0;
}
