#include "WrenbaseDirect/PsProcessNames.h"

#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "WrenbaseDirect/RunProcess.h"
#include "WrenbaseDirect/TextTrimming.h"

namespace WrenbaseDirect {

std::optional<std::set<std::string>> PsProcessNames::checkedProcessNames() const {
    if (auto names = kernel.checkedProcessNames()) {
        return names;
    }
    auto result = runProcess(executable, {"-axco", "comm"}, 15);
    if (result.status != 0) {
        return std::nullopt;
    }
    std::set<std::string> names;
    for (auto& line : trimmedLines(Wrenbase::replacingInvalidUTF8(result.output))) {
        // The column heading: "COMM" where the lister names the column as asked, "COMMAND" in procps.
        if (line != "COMM" && line != "COMMAND") {
            names.insert(std::move(line));
        }
    }
    return names;
}

} // namespace WrenbaseDirect
