#include "WrenbaseDirect/LsofOpenFiles.h"

#include "Platform/UserDatabase.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "WrenbaseDirect/RunProcess.h"
#include "WrenbaseDirect/TextTrimming.h"

#include <string_view>
#include <unistd.h>

namespace WrenbaseDirect {

namespace {

// The current user's login name; the numeric user ID (which the lister takes as well) when the user
// database has no entry.
std::string currentUserName() {
    uid_t uid = ::getuid();
    if (auto record = Platform::userRecord(uid); record && !record->name.empty()) {
        return record->name;
    }
    return std::to_string(uid);
}

} // namespace

std::optional<std::set<std::string>> LsofOpenFiles::openFiles() const {
    auto result = runProcess(executable, {"-nP", "-Fn", "-u", userName ? *userName : currentUserName()}, 15);
    if (result.status != 0) {
        return std::nullopt;
    }
    std::set<std::string> names;
    std::string decoded = Wrenbase::replacingInvalidUTF8(result.output);
    std::string_view rest = decoded;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        if (line.starts_with('n')) {
            names.insert(trimmingWhitespace(line.substr(1)));
        }
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return names;
}

} // namespace WrenbaseDirect
