#include "Platform/RunningApplications.h"

#include "Platform/AppImageName.h"
#include "Platform/FileRead.h"
#include "Platform/KeyFile.h"
#include "Platform/ProcessTable.h"
#include "Platform/PropertyList.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

constexpr std::string_view deletedSuffix = " (deleted)";

// The absolute path a process was started from; absent when the kernel names none. The kernel marks an
// executable replaced on disk (an application updated while it runs) with a suffix, which is dropped.
std::optional<std::filesystem::path> startedExecutable(const std::filesystem::path& table, pid_t pid) {
    auto executable = processExecutable(table, pid);
    if (!executable || !executable->is_absolute()) {
        return std::nullopt;
    }
    const std::string& text = executable->native();
    if (text.ends_with(deletedSuffix)) {
        return std::filesystem::path(text.substr(0, text.size() - deletedSuffix.size()));
    }
    return executable;
}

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

// Programs that run other programs: what they run, not they, would be the application.
constexpr std::array<std::string_view, 20> launchers = {
    "env",  "flatpak", "snap", "sh",   "bash",   "dash",     "zsh", "python",     "python3", "perl",
    "ruby", "node",    "java", "sudo", "pkexec", "xdg-open", "gio", "gtk-launch", "wine",    "mono",
};

// The pieces of `text` between separators (a last piece without one included).
std::vector<std::string_view> pieces(const std::string& text, char separator) {
    std::vector<std::string_view> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        found.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    return found;
}

// The application named in a Flatpak instance's "/.flatpak-info".
std::optional<std::string> flatpakApplication(const std::filesystem::path& table, pid_t pid) {
    auto info = readRegularFile(table / std::to_string(pid) / "root/.flatpak-info", 64 * 1024);
    if (!info) {
        return std::nullopt;
    }
    const KeyFile keys = KeyFile::parse(*info);
    for (const KeyFile::Group& group : keys.groups) {
        if (group.name != "Application") {
            continue;
        }
        for (const KeyFile::Entry& entry : group.entries) {
            if (entry.key == "name" && entry.locale.empty() && !entry.value.empty()) {
                return entry.value;
            }
        }
    }
    return std::nullopt;
}

// One variable of a process's environment; absent when it is not set or cannot be read.
std::optional<std::string> environmentValue(const std::filesystem::path& table, pid_t pid,
                                            std::string_view name) {
    auto environment = readRegularFile(table / std::to_string(pid) / "environ", 256 * 1024);
    if (!environment) {
        return std::nullopt;
    }
    const std::string prefix = std::string(name) + "=";
    for (std::string_view item : pieces(*environment, '\0')) {
        if (item.starts_with(prefix)) {
            return std::string(item.substr(prefix.size()));
        }
    }
    return std::nullopt;
}

// The AppImage a process runs from: the image file itself, or the APPIMAGE of an executable inside an
// image's mount (a program merely started from an image's terminal is not the image).
std::optional<std::filesystem::path> appImage(const std::filesystem::path& table, pid_t pid,
                                              const std::filesystem::path& executable) {
    if (isAppImageName(executable.filename().native())) {
        return executable;
    }
    bool mounted = std::any_of(executable.begin(), executable.end(), [](const std::filesystem::path& part) {
        return part.native().starts_with(".mount_");
    });
    if (!mounted) {
        return std::nullopt;
    }
    auto image = environmentValue(table, pid, "APPIMAGE");
    if (!image || !image->starts_with('/')) {
        return std::nullopt;
    }
    return std::filesystem::path(*image);
}

// A snap's name: lower-case letters, digits and hyphens.
bool isSnapName(std::string_view name) {
    return !name.empty() && name.size() <= 40 && name != "bin" &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// The snap a process belongs to: the folder of "/snap" its executable lies in, else its SNAP_NAME (a
// process of the snap running a program of its base).
std::optional<std::string> snapName(const std::filesystem::path& table, pid_t pid,
                                    const std::filesystem::path& executable) {
    auto part = executable.begin();
    if (part != executable.end() && part->native() == "/" && ++part != executable.end() &&
        part->native() == "snap" && ++part != executable.end() && isSnapName(part->native())) {
        return part->native();
    }
    auto name = environmentValue(table, pid, "SNAP_NAME");
    if (name && isSnapName(*name)) {
        return name;
    }
    return std::nullopt;
}

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto real = std::filesystem::canonical(path, error);
    return error ? path : real;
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
        auto executable = startedExecutable(table, pid);
        if (!executable) {
            continue;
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

std::vector<RunningApplication> runningDesktopPrograms(const std::vector<DesktopEntry>& entries,
                                                       const std::vector<std::filesystem::path>& pathFolders,
                                                       const std::filesystem::path& table) {
    std::vector<RunningApplication> apps;
    auto pids = processIdentifiers(table);
    if (!pids) {
        return apps;
    }
    // Each entry's program, resolved as the kernel names a running executable.
    std::map<std::filesystem::path, const DesktopEntry*> byProgram;
    std::map<std::string, const DesktopEntry*> byFlatpak;
    for (const DesktopEntry& entry : entries) {
        if (entry.hidden || entry.type != "Application") {
            continue;
        }
        if (!entry.flatpak.empty()) {
            byFlatpak.emplace(entry.flatpak, &entry);
        }
        auto program = entry.program(pathFolders);
        if (!program) {
            continue;
        }
        const std::string name = program->filename().native();
        const bool launcher = std::any_of(launchers.begin(), launchers.end(), [&](std::string_view word) {
            return name == word || (name.starts_with(word) && word.starts_with("python"));
        });
        if (!launcher) {
            byProgram.emplace(resolved(*program), &entry);
        }
    }
    for (const DesktopEntry& entry : entries) {
        if (!entry.hidden && entry.type == "Application" && !byFlatpak.contains(entry.id)) {
            byFlatpak.emplace(entry.id, &entry);
        }
    }

    const uid_t me = ::geteuid();
    for (pid_t pid : *pids) {
        if (processOwner(table, pid) != me) {
            continue;
        }
        if (auto flatpak = flatpakApplication(table, pid)) {
            auto known = byFlatpak.find(*flatpak);
            apps.push_back(known != byFlatpak.end()
                               ? RunningApplication{pid, known->second->file, known->second->id}
                               : RunningApplication{pid, {}, *flatpak});
            continue;
        }
        auto executable = startedExecutable(table, pid);
        if (!executable) {
            continue;
        }
        auto known = byProgram.find(*executable);
        if (known != byProgram.end()) {
            apps.push_back(RunningApplication{pid, known->second->file, known->second->id});
            continue;
        }
        if (auto image = appImage(table, pid, *executable)) {
            known = byProgram.find(resolved(*image));
            // An image no entry names is known by its program's name, as the Uninstaller lists it.
            apps.push_back(known != byProgram.end()
                               ? RunningApplication{pid, known->second->file, known->second->id}
                               : RunningApplication{pid, {}, appImageIdentifier(*image)});
            continue;
        }
        if (auto snap = snapName(table, pid, *executable)) {
            // The snap's own entry, as its export folder names it.
            const std::string id = *snap + "_" + *snap;
            auto entry = std::find_if(entries.begin(), entries.end(),
                                      [&](const DesktopEntry& candidate) { return candidate.id == id; });
            apps.push_back(
                RunningApplication{pid, entry != entries.end() ? entry->file : std::filesystem::path(), id});
        }
    }
    return apps;
}

} // namespace Platform
