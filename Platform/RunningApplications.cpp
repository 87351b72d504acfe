#include "Platform/RunningApplications.h"

#include "Platform/ProcessTable.h"
#include "Platform/PropertyList.h"

#include <map>
#include <unistd.h>

namespace Platform {

namespace {

constexpr std::string_view deletedSuffix = " (deleted)";

// The innermost component ending in ".app" above the executable, as a path; absent when there is none.
std::optional<std::filesystem::path> enclosingBundle(const std::filesystem::path& executable) {
    std::filesystem::path current;
    std::optional<std::filesystem::path> bundle;
    auto end = executable.end();
    // The executable's own name is never the bundle.
    if (executable.has_filename()) {
        --end;
    }
    for (auto it = executable.begin(); it != end; ++it) {
        current /= *it;
        const std::string& name = it->native();
        if (name.size() > 4 && name.ends_with(".app")) {
            bundle = current;
        }
    }
    return bundle;
}

} // namespace

std::vector<RunningApplication> runningApplications(const std::filesystem::path& table) {
    std::vector<RunningApplication> apps;
    auto pids = processIdentifiers(table);
    if (!pids) {
        return apps;
    }
    const uid_t me = ::geteuid();
    // Helpers of one application share its bundle: read each Info.plist once per call.
    std::map<std::filesystem::path, std::optional<std::string>> identifiers;
    for (pid_t pid : *pids) {
        if (processOwner(table, pid) != me) {
            continue;
        }
        auto executable = processExecutable(table, pid);
        if (!executable || !executable->is_absolute()) {
            continue;
        }
        // The kernel marks an executable replaced on disk (an application updated while it runs).
        const std::string& text = executable->native();
        if (text.ends_with(deletedSuffix)) {
            *executable = text.substr(0, text.size() - deletedSuffix.size());
        }
        auto bundle = enclosingBundle(*executable);
        if (!bundle) {
            continue;
        }
        auto known = identifiers.find(*bundle);
        if (known == identifiers.end()) {
            std::optional<std::string> identifier;
            if (auto plist = PropertyList::read(*bundle / "Contents" / "Info.plist")) {
                identifier = plist->string("CFBundleIdentifier");
            }
            known = identifiers.emplace(*bundle, identifier).first;
        }
        apps.push_back(RunningApplication{pid, *bundle, known->second});
    }
    return apps;
}

} // namespace Platform
