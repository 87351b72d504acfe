#pragma once

#include "Wrenbase/Removal/OpenFilesProviding.h"
#include "Wrenbase/Removal/ProcessNamesProviding.h"
#include "Wrenbase/Removal/Protection.h"
#include "Wrenbase/Removal/RunningAppsProviding.h"
#include "Wrenbase/Removal/SkipReason.h"
#include "Wrenbase/Removal/SkippedItem.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/CleanupKind.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Wrenbase {

// The last verdict on each candidate before anything is removed: allowed, or left alone with a reason. Built
// once per removal, then read only; reads the disk and the outside facts but never writes. Paths are compared
// as canonical components (PathUtils::canonicalComponents).
struct SafetyGuard {
    using Components = std::vector<std::string>;

    struct ComponentsHash {
        std::size_t operator()(const Components& components) const noexcept;
    };

    // One pattern of a protection rule in force.
    struct DenyEntry {
        Components path;
        bool allowsOwned = false;
        std::set<CleanupKind> kinds;
        bool allowsOwnedPrograms = false; // Linux: see Protection::allowsOwnedPrograms
        // Linux: the pattern names a base folder of the user or a folder above one ("~/.local"), the only
        // patterns the state folder's log exemption lifts.
        bool baseFolderRule = false;

        bool operator==(const DenyEntry&) const = default;
    };

    // A folder of package caches and the process names of the tools that use it.
    struct ToolFolder {
        Components path;
        std::vector<std::string> tools;

        bool operator==(const ToolFolder&) const = default;
    };

    // The outside facts of one partition call, shared by all its candidates.
    struct Snapshot {
        std::set<std::string> running;               // bundle identifiers, lower-cased
        std::optional<std::set<std::string>> names;  // process names; absent when unreadable
        std::optional<std::set<std::string>> folded; // the names NFC-composed and lower-cased
        std::optional<std::unordered_set<Components, ComponentsHash>>
            open; // open files and every folder above
    };

    struct Partition {
        std::vector<CleanupCandidate> allowed;
        std::vector<SkippedItem> skipped;
    };

    std::filesystem::path home;
    std::vector<Components> keep;
    std::vector<DenyEntry> deny;
    std::vector<Components> allow;
    std::vector<Components> roots;
    std::vector<Components> sharedRoots; // Linux: the shared temporary folders among the roots
    // The same folders as written (standardised, links not resolved), shortest first: the remover opens an
    // item's folder from one of them one component at a time.
    std::vector<std::filesystem::path> rootFolders;
    Components containers;
    std::vector<Components> photoLibraries;
    std::vector<ToolFolder> toolFolders;
    std::vector<Components> daemonFolders;
    // The user state folders (the one in use and the default), whose programs' log folders may be cleaned.
    std::vector<Components> stateFolders;
    std::vector<Components> programFolders; // programFolderPaths, canonical
    std::vector<Components> entryFolders;   // the user's menu and autostart entry folders, canonical
    std::shared_ptr<const RunningAppsProviding> runningApps;
    std::shared_ptr<const ProcessNamesProviding> processes;
    std::shared_ptr<const OpenFilesProviding> openFiles; // none: nothing counts as open

    // Reads the disk (canonical components, the temporary folder, the Photos libraries); never fails.
    SafetyGuard(std::filesystem::path home, const std::vector<std::string>& keepPaths,
                const std::vector<Protection>& rules, std::shared_ptr<const RunningAppsProviding> runningApps,
                std::shared_ptr<const ProcessNamesProviding> processes,
                std::shared_ptr<const OpenFilesProviding> openFiles = nullptr);

    // Asks each provider once, then checks every candidate in order; both lists keep the input order.
    Partition partition(const std::vector<CleanupCandidate>& candidates) const;

    // The outside facts as they are now.
    Snapshot snapshot() const;

    // Absent when the candidate may be removed, else the one reason of the first test that refuses it.
    std::optional<SkipReason> check(const CleanupCandidate& candidate, const Snapshot& snapshot) const;

    // The refusal that does not depend on the moment: outside the roots, protected or kept. Such a candidate
    // is refused at every removal as long as the protections in force and the keep list stay as they are.
    std::optional<SkipReason> standingRefusal(const CleanupCandidate& candidate) const;

    // Whether the protections refuse the path P (canonical components) for a candidate with this owner and
    // kind (and, on Linux, the owner's name as its folders carry it).
    bool isDenied(const Components& path, const std::optional<std::string>& owner, CleanupKind kind,
                  const std::optional<std::string>& ownerName = std::nullopt) const;

    // Linux: whether P is a program's own item, directly in one of programFolders and named after the
    // owner's identifier or name, or a menu or autostart entry whose Exec= or TryExec= program is.
    bool isOwnedProgramItem(const Components& path, const std::string& owner,
                            const std::optional<std::string>& ownerName) const;

    // Linux: whether a child of a shared temporary folder is left alone by name: hidden names, sockets and
    // the desktop's and the system's own items, whoever owns them.
    static bool isSharedTemporaryName(std::string_view name);

    // Names in Linux's shared temporary folders that belong to the desktop session or the system.
    static constexpr std::array<std::string_view, 10> sharedTemporarySessionPrefixes = {"systemd-private-",
                                                                                        "tracker-extract-",
                                                                                        "snap-private-tmp",
                                                                                        "ssh-",
                                                                                        "tmux-",
                                                                                        "pulse-",
                                                                                        "dbus-",
                                                                                        "krb5cc",
                                                                                        "xauth",
                                                                                        "gnome-software-"};

    // Whether the bundle identifier belongs to a security or device-management product.
    static bool isSecurityToolBundle(std::string_view bundleID);

    // Whether the canonical components name, or directly hold, the system's model bundle cache.
    static bool isModelBundleCache(const Components& components);

    // Paths that may be cleaned although a protection covers them.
    static constexpr std::array<std::string_view, 9> allowPaths = {
        "~/Library/Application Support/Google/Chrome/Crashpad",
        "~/.ollama/models",
        "~/.lmstudio/models",
        "~/.cache/huggingface/hub",
        "~/.codex/worktrees",
        "~/.cursor/worktrees",
        "~/.local/share/claude/versions",
        "~/.local/share/cursor-agent/versions",
        "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
    };

    // Linux: the folders where a program keeps its own items (settings, data, state, its file, menu and
    // autostart entries, user units, a user Flatpak), each a direct child named after the program.
    static constexpr std::array<std::string_view, 8> programFolderPaths = {
        "~/.config",
        "~/.local/share",
        "~/.local/state",
        "~/.local/bin",
        "~/.local/share/applications",
        "~/.config/autostart",
        "~/.config/systemd/user",
        "~/.local/share/flatpak/app",
    };

    // Linux: names in those folders that the desktop and every program share, never one program's own.
    static constexpr std::array<std::string_view, 25> sharedProgramFolderNames = {
        "applications",   "autostart",
        "backgrounds",    "bin",
        "dconf",          "desktop-directories",
        "environment.d",  "flatpak",
        "fontconfig",     "fonts",
        "gnupg",          "gtk-3.0",
        "gtk-4.0",        "icons",
        "keyrings",       "menus",
        "mime",           "mimeapps.list",
        "pulse",          "recently-used.xbel",
        "sounds",         "systemd",
        "themes",         "trash",
        "user-dirs.dirs",
    };

    struct ToolFolderRow {
        std::string_view folder;
        std::array<std::string_view, 5> tools; // empty texts fill the row
    };
    static constexpr std::array<ToolFolderRow, 14> toolFolderRows = {{
        {"~/.npm", {"npm", "node", "npx"}},
        {"~/.yarn", {"yarn"}},
        {"~/Library/Caches/Yarn", {"yarn"}},
        {"~/Library/Caches/pnpm", {"pnpm"}},
        {"~/.cargo", {"cargo", "rustc", "rust-analyzer", "cargo-nextest", "clippy-driver"}},
        {"~/.gradle", {"gradle", "GradleDaemon", "java"}},
        {"~/.cache/pip", {"pip", "pip3", "python3"}},
        {"~/.cache/uv", {"uv"}},
        {"~/.bun", {"bun"}},
        {"~/go/pkg/mod", {"go"}},
        // Linux: compiler and build caches of the user cache folder.
        {"~/.cache/ccache", {"ccache"}},
        {"~/.cache/sccache", {"sccache"}},
        {"~/.cache/go-build", {"go"}},
        {"~/.cache/bazel", {"bazel"}},
    }};

    struct ModelStoreRow {
        std::string_view folderName;
        std::array<std::string_view, 2> tools;
    };
    static constexpr std::array<ModelStoreRow, 2> modelStores = {{
        {".ollama", {"ollama", "Ollama"}},
        {".lmstudio", {"LM Studio", "lms"}},
    }};

    static constexpr std::array<std::string_view, 4> buildCacheNames = {"deriveddata", "org.swift.swiftpm",
                                                                        "modulecache", "compilation-cache"};

    static constexpr std::array<std::string_view, 21> buildTools = {
        "Xcode",
        "xcodebuild",
        "xctest",
        "XCTRunner",
        "XCBBuildService",
        "swift-frontend",
        "swift-build",
        "java",
        "node",
        "npm",
        "npx",
        "yarn",
        "pnpm",
        "bun",
        "deno",
        "cargo",
        "rustc",
        "gradle",
        "python3",
        "pip3",
        "uv",
    };

    // Words that never identify an owner.
    static constexpr std::array<std::string_view, 16> genericWords = {
        "helper", "agent",   "cache",    "caches", "daemon", "service", "server", "client",
        "update", "updater", "launcher", "plugin", "shared", "logs",    "data",   "main",
    };

    static constexpr std::array<std::string_view, 5> containerParents = {
        "containers", "application support", "caches", "logs", "saved application state"};

    static constexpr std::array<std::string_view, 14> securityPrefixes = {
        "com.crowdstrike.",
        "com.sentinelone.",
        "com.sentinel-labs.",
        "com.eset.",
        "com.jamf.",
        "com.jamfsoftware.",
        "com.paloaltonetworks.",
        "com.cisco.anyconnect",
        "com.cisco.secureclient",
        "com.alibaba.security.",
        "com.microsoft.wdav",
        "com.sophos.",
        "com.carbonblack.",
        "com.malwarebytes.",
    };

    static constexpr std::string_view modelBundleCacheName = "com.apple.e5rt.e5bundlecache";

  private:
    // Linux: the refusal when P (canonical components, `url` as written) lies in a shared temporary folder
    // as its innermost root and is not the user's own item there: otherUser for another user's (the
    // system's included), outsideRoots for one left alone by name or not reached through that folder.
    std::optional<SkipReason> sharedItemRefusal(const Components& path,
                                                const std::filesystem::path& url) const;

    // The path tests of the candidate and its companions; `paths` receives their canonical components.
    std::optional<SkipReason> pathRefusal(const CleanupCandidate& candidate,
                                          std::vector<Components>& paths) const;
};

} // namespace Wrenbase
