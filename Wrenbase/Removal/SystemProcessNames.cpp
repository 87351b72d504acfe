#include "Wrenbase/Removal/SystemProcessNames.h"

#include "Platform/ProcessTable.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"

namespace Wrenbase {

std::optional<std::set<std::string>> SystemProcessNames::checkedProcessNames() const {
    auto pids = Platform::processIdentifiers(processTable);
    if (!pids) {
        return std::nullopt;
    }
    std::set<std::string> names;
    for (pid_t pid : *pids) {
        // A process that ended since the listing simply has no name.
        auto raw = Platform::processCommandName(processTable, pid);
        if (!raw || raw->empty()) {
            continue;
        }
        names.insert(replacingInvalidUTF8(*raw));
    }
    return names;
}

} // namespace Wrenbase
