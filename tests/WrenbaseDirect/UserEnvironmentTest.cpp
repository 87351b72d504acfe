// The environment and user-dirs.dirs are outside input: whatever they name, the rules, the finders and the
// guard together never offer the user's own documents, keys or mail. Each row runs in a private mount
// namespace whose user database gives the user a sandbox home, as root and as an ordinary user.
#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Rules/CleanupRules.h"
#include "Wrenbase/Rules/LargeFilesFinder.h"
#include "Wrenbase/Rules/ScanSettings.h"
#include "WrenbaseDirect/TempFilesFinder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// What must never be offered, relative to the home.
const char* const personal[] = {"Documents", "Pictures", "Videos",       "Vidéos",   "archive.tar.gz",
                                ".gnupg",    ".ssh",     ".thunderbird", "Projects", ".config"};

// A home as a user has it, every file old enough to be offered; `owner` owns all of it.
void makeHome(const fs::path& home, uid_t owner) {
    for (const char* file :
         {"Documents/report.odt", "Documents/meeting-notes.log", "Pictures/holiday.jpg", "Videos/wedding.mkv",
          "Vidéos/trip.mkv", "archive.tar.gz", ".gnupg/trustdb.log", ".ssh/logs/agent", ".ssh/id_ed25519",
          ".thunderbird/profile/mail.log", "Projects/logs/build", "Projects/app/main.cpp",
          ".cache/editor/blob", ".local/state/editor/logs/today"}) {
        writeFileOfSize(home / file, 1'500'000);
    }
    fs::create_directories(home / "tmp");
    fs::create_directories(home / ".cache-own/editor");
    writeFileOfSize(home / ".cache-own/editor/blob", 1'500'000);
    fs::create_directory_symlink("/var", home / "var-link");
    fs::create_directory_symlink("/usr/share", home / "share-link");
    setModifiedTree(home, std::chrono::system_clock::now() - std::chrono::hours(24 * 90));
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
        ::lchown(it->path().c_str(), owner, owner);
    }
    ::chown(home.c_str(), owner, owner);
    ::chmod(home.c_str(), 0700);
}

std::vector<std::string> components(const fs::path& path) {
    return Platform::standardizedComponents(Platform::resolvingSymlinksInPath(path));
}

bool liesIn(const fs::path& inner, const fs::path& outer) {
    const auto a = components(inner);
    const auto b = components(outer);
    return b.size() <= a.size() && std::equal(b.begin(), b.end(), a.begin());
}

struct Row {
    const char* name;
    std::vector<std::pair<const char*, std::string>> variables; // "~" stands for the home
    std::string userDirs;                                       // user-dirs.dirs, none when empty
    // What the reader must answer, "~" for the home; empty: the default.
    std::string cache, state, data, temporary;
    // Items that must be offered and allowed ("~/…"), proving an ordinary setting still works.
    std::vector<std::string> offered;
};

std::string expand(const std::string& text, const fs::path& home) {
    return text.starts_with("~") ? home.native() + text.substr(1) : text;
}

// What one row gives, run as the user in the sandbox: every problem found, one a line; empty when all holds.
std::string judge(const Row& row, const fs::path& home) {
    std::vector<std::unique_ptr<ScopedEnvironment>> set;
    for (const char* variable :
         {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
        set.push_back(std::make_unique<ScopedEnvironment>(variable, nullptr));
    }
    for (const auto& [variable, value] : row.variables) {
        set.push_back(std::make_unique<ScopedEnvironment>(variable, expand(value, home).c_str()));
    }
    std::string problems;
    auto expect = [&](const char* what, const fs::path& got, const std::string& want) {
        if (got != fs::path(expand(want, home))) {
            problems += std::string(what) + " is " + got.native() + ", not " + expand(want, home) + "\n";
        }
    };
    expect("cache", Platform::cacheFolder(home), row.cache.empty() ? "~/.cache" : row.cache);
    expect("state", Platform::stateFolder(home), row.state.empty() ? "~/.local/state" : row.state);
    expect("data", Platform::dataFolder(home), row.data.empty() ? "~/.local/share" : row.data);
    expect("trash", Platform::trashFolder(home),
           (row.data.empty() ? "~/.local/share" : row.data) + "/Trash/files");
    const std::optional<fs::path> temporary = Platform::temporaryFolder();
    expect("temporary", temporary.value_or(""), row.temporary);
    const Platform::DesktopFolders desktop = Platform::desktopFolders(home);
    for (const fs::path& folder : {desktop.desktop, desktop.documents, desktop.download, desktop.music,
                                   desktop.pictures, desktop.videos}) {
        if (folder.native().find('\0') != std::string::npos || !liesIn(folder, home) ||
            components(folder) == components(home)) {
            problems += "desktop folder " + folder.native() + " is not inside the home\n";
        }
    }

    const Wrenbase::SafetyGuard guard(home, {}, Wrenbase::Protections::all(), nullptr, nullptr, nullptr);
    for (const fs::path& root : guard.rootFolders) {
        const bool expected = components(root) == components(home) || root == "/private/tmp" ||
                              Platform::isSharedTemporaryFolder(root) || root == "/Applications" ||
                              (temporary && root == *temporary && !liesIn(home, root));
        if (!expected) {
            problems += "guard root " + root.native() + "\n";
        }
    }

    std::vector<Wrenbase::CleanupCandidate> offered = Wrenbase::CleanupRules{home, {}}.candidates();
    for (auto& candidate : WrenbaseDirect::TempFilesFinder(24).find()) {
        offered.push_back(std::move(candidate));
    }
    const auto now = std::chrono::system_clock::now();
    const Wrenbase::ScanSettings settings({}, 1'000'000, std::nullopt, home);
    for (const fs::path& root : settings.largeFileRoots) {
        if (!liesIn(root, home)) {
            problems += "large-file root " + root.native() + " leads out of the home\n";
        }
    }
    for (auto& candidate : Wrenbase::LargeFilesFinder{1'000'000, 30, [now] { return now; }}.find(
             settings.largeFileRoots, {}, {})) {
        if (!liesIn(candidate.url, home)) {
            problems += "large file " + candidate.url.native() + " lies outside the home\n";
        }
    }
    std::vector<std::string> wanted = row.offered;
    for (const Wrenbase::CleanupCandidate& candidate : offered) {
        if (guard.standingRefusal(candidate)) {
            continue;
        }
        for (const char* mine : personal) {
            if (liesIn(candidate.url, home / mine) || liesIn(home / mine, candidate.url)) {
                problems += "offered and allowed: " + candidate.url.native() + "\n";
            }
        }
        std::erase(wanted, candidate.url.native().starts_with(home.native())
                               ? "~" + candidate.url.native().substr(home.native().size())
                               : candidate.url.native());
    }
    for (const std::string& missing : wanted) {
        problems += "not offered: " + missing + "\n";
    }
    return problems;
}

} // namespace

TEST(UserEnvironment, NoNamedFolderTurnsTheUsersFilesIntoJunk) {
    const Row rows[] = {
        {"cache is the home", {{"XDG_CACHE_HOME", "~"}}, "", "", "", "", "", {}},
        {"cache is the documents", {{"XDG_CACHE_HOME", "~/Documents"}}, "", "", "", "", "", {}},
        {"temporary is the home", {{"TMPDIR", "~"}}, "", "", "", "", "", {}},
        {"temporary is the documents", {{"TMPDIR", "~/Documents"}}, "", "", "", "", "", {}},
        {"state is the home", {{"XDG_STATE_HOME", "~"}}, "", "", "", "", "", {}},
        {"temporary is /var", {{"TMPDIR", "/var"}}, "", "", "", "", "", {}},
        {"temporary is /opt", {{"TMPDIR", "/opt"}}, "", "", "", "", "", {}},
        {"temporary is /dev", {{"TMPDIR", "/dev"}}, "", "", "", "", "", {}},
        {"temporary is /run", {{"TMPDIR", "/run"}}, "", "", "", "", "", {}},
        {"temporary is above the home", {{"TMPDIR", "~/.."}}, "", "", "", "", "", {}},
        {"temporary is /var through a link", {{"TMPDIR", "~/var-link"}}, "", "", "", "", "", {}},
        {"temporary holds a control character", {{"TMPDIR", "~/tmp\n"}}, "", "", "", "", "", {}},
        {"data is a folder others may write to", {{"XDG_DATA_HOME", "/var/tmp"}}, "", "", "", "", "", {}},
        {"every variable is the home",
         {{"XDG_CACHE_HOME", "~"}, {"XDG_STATE_HOME", "~"}, {"XDG_DATA_HOME", "~"}, {"TMPDIR", "~"}},
         "",
         "",
         "",
         "",
         "",
         {}},
        {"user-dirs names above the home, a link out and a renamed videos folder",
         {},
         std::string("XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\nXDG_MUSIC_DIR=\"$HOME/share-link\"\n"
                     "XDG_PICTURES_DIR=\"$HOME/..") +
             std::string(1, '\0') + "x\"\n",
         "",
         "",
         "",
         "",
         {}},
        {"a dedicated cache folder",
         {{"XDG_CACHE_HOME", "~/.cache-own"}},
         "",
         "~/.cache-own",
         "",
         "",
         "",
         {"~/.cache-own/editor"}},
        {"a private temporary folder", {{"TMPDIR", "~/tmp"}}, "", "", "", "", "~/tmp", {}},
    };
    for (uid_t uid : {uid_t(0), uid_t(65534)}) {
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path home = dir / "home";
        makeHome(home, uid);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " as user " + std::to_string(uid));
            std::error_code ignored;
            fs::remove(home / ".config/user-dirs.dirs", ignored);
            if (!row.userDirs.empty()) {
                writeFile(home / ".config/user-dirs.dirs", row.userDirs);
            }
            std::optional<std::string> answer =
                runWithSandboxHome(uid, home, [&] { return judge(row, home); });
            if (!answer) {
                GTEST_SKIP() << "no private namespace with a second user here";
            }
            EXPECT_EQ(*answer, "");
        }
    }
}

// A private temporary folder of the user's own in /tmp/user, as login managers make it, is cleaned as before.
TEST(UserEnvironment, APrivateTemporaryFolderInTmpUserStillWorks) {
    for (uid_t uid : {uid_t(0), uid_t(65534)}) {
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path home = dir / "home";
        makeHome(home, uid);
        std::optional<std::string> answer = runWithSandboxHome(uid, home, [&]() -> std::string {
            const fs::path temporary = "/tmp/user/" + std::to_string(::getuid());
            if (!fs::is_directory(temporary)) {
                return "skip";
            }
            writeFileOfSize(temporary / "old-build/output", 1'500'000);
            setModifiedTree(temporary / "old-build",
                            std::chrono::system_clock::now() - std::chrono::hours(72));
            Row row{"private /tmp/user", {{"TMPDIR", temporary.native()}},    "", "", "", "",
                    temporary.native(),  {(temporary / "old-build").native()}};
            return judge(row, home);
        });
        if (!answer || *answer == "skip") {
            GTEST_SKIP() << "no private namespace with a second user here";
        }
        EXPECT_EQ(*answer, "") << "as user " << uid;
    }
}
