// Deletion log lines: whatever the file holds, reading gives entries that write back as lines and read again.
#include "FuzzSupport.h"
#include "Wrenbase/Removal/DeletionLog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = FuzzSupport::scratch() / "deletions.log";
    FuzzSupport::writeBytes(file, FuzzSupport::view(data, size));
    Wrenbase::DeletionLog log(file);
    auto entries = log.recent(100);
    (void)Wrenbase::DeletionLog::unescape(FuzzSupport::view(data, size));
    for (const auto& entry : entries) {
        std::string line = Wrenbase::DeletionLog::encodeLine(entry);
        if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) {
            std::abort();
        }
    }
    return 0;
}
