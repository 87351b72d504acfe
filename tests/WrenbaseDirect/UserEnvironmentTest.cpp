// The environment and user-dirs.dirs are outside input: whatever they name, the rules, the finders and the
// guard together never offer the user's own documents, keys or mail. Each row runs in a private mount
// namespace whose user database gives the user a sandbox home, as root and as an ordinary user.
#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserFolders.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Rules/AppSupportCaches.h"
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

namespace {

// The user's own things in the home of the table below: nothing in them is ever preselected or deleted at
// once.
const char* const owned[] = {"Projects",     "src",       ".var",    ".ssh",
                             ".thunderbird", "Documents", "Desktop", "Pictures"};

// A home with projects (sources and .git), a Flatpak app's data, a mail profile, keys and the desktop
// folders, and an idle item in each default folder; every file old enough to be offered. `owner` owns all of
// it.
void makeProjectsHome(const fs::path& home, uid_t owner) {
    for (const char* file :
         {"Projects/thesis/main.tex", "Projects/thesis/.git/HEAD", "Projects/thesis/logs/build.log",
          "Projects/webapp/src/app.js", "Projects/webapp/server.log", "Projects/webapp/.git/config",
          "src/kernel/Makefile", "src/kernel/.git/HEAD", ".var/app/org.example.App/data/db",
          ".var/app/org.example.App/cache/blob", ".thunderbird/profile/mail.log", ".ssh/id_ed25519",
          "Documents/report.odt", "Desktop/notes.txt", "Pictures/holiday.jpg", ".cache/editor/blob",
          ".local/state/editor/logs/today"}) {
        writeFileOfSize(home / file, 1'500'000);
    }
    ::chmod((home / ".ssh").c_str(), 0700);
    setModifiedTree(home, std::chrono::system_clock::now() - std::chrono::hours(24 * 90));
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
        ::lchown(it->path().c_str(), owner, owner);
    }
    ::chown(home.c_str(), owner, owner);
    ::chmod(home.c_str(), 0700);
}

struct EnvironmentRow {
    const char* name;
    const char* variable;
    std::string value; // "~" stands for the home, "<uid>" for the user's id
    // Items ("~/…" or absolute) an Autopilot run takes, as it does without the variable.
    std::vector<std::string> taken;
};

// What Autopilot would take, and what would be deleted at once, with one variable set, as the sandbox's user:
// every problem found, one a line; empty when all holds. "skip" when the row's folder cannot be made here.
std::string judgeEnvironment(const EnvironmentRow& row, const fs::path& home, const fs::path& others) {
    std::vector<std::unique_ptr<ScopedEnvironment>> set;
    for (const char* variable :
         {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
        set.push_back(std::make_unique<ScopedEnvironment>(variable, nullptr));
    }
    auto expand = [&](std::string text) {
        if (auto at = text.find("<uid>"); at != std::string::npos) {
            text.replace(at, 5, std::to_string(::getuid()));
        }
        return text.starts_with("~") ? home.native() + text.substr(1) : text;
    };
    const std::string value = expand(row.value);
    if (value.starts_with("/tmp/user/")) {
        // The private folder a login manager makes, with an idle build in it.
        if (!fs::is_directory("/tmp/user")) {
            return "skip";
        }
        fs::create_directories(value);
        ::chmod(value.c_str(), 0700);
        writeFileOfSize(fs::path(value) / "old-build/output", 1'500'000);
        setModifiedTree(fs::path(value) / "old-build",
                        std::chrono::system_clock::now() - std::chrono::hours(72));
    }
    set.push_back(std::make_unique<ScopedEnvironment>(row.variable, value.c_str()));

    std::string problems;
    // Another user's settings are never read; the user's own, outside the home, are.
    if (std::string_view(row.variable) == "XDG_CONFIG_HOME") {
        const fs::path config = Platform::configFolder(home);
        if (liesIn(config, others) || liesIn(Platform::UserDefaults::defaultFolder(), others)) {
            problems += "another user's settings folder is read: " + config.native() + "\n";
        }
        if (!liesIn(fs::path(value), others) && config != fs::path(value)) {
            problems += "the user's own settings folder " + value + " is not used\n";
        }
    }

    std::vector<Wrenbase::CleanupCandidate> offered = Wrenbase::CleanupRules{home, {}}.candidates();
    for (auto& candidate : Wrenbase::AppSupportCaches(home, std::vector<fs::path>{}).find()) {
        offered.push_back(std::move(candidate));
    }
    // The user's own temporary and cache folders; the machine's shared ones are not this test's.
    std::vector<WrenbaseDirect::TempFilesFinder::Root> roots;
    for (auto& root : WrenbaseDirect::TempFilesFinder::defaultRoots()) {
        if (!WrenbaseDirect::TempFilesFinder::isSharedFolder(root.url)) {
            roots.push_back(std::move(root));
        }
    }
    for (auto& candidate : WrenbaseDirect::TempFilesFinder(24, roots).find()) {
        offered.push_back(std::move(candidate));
    }

    const Wrenbase::SafetyGuard guard(home, {}, Wrenbase::Protections::active({}), nullptr, nullptr, nullptr);
    std::vector<std::string> wanted;
    for (const std::string& text : row.taken) {
        wanted.push_back(expand(text));
    }
    for (const Wrenbase::CleanupCandidate& candidate : offered) {
        if (guard.standingRefusal(candidate)) {
            continue;
        }
        const bool autopilot = candidate.preselected &&
                               candidate.cost != Wrenbase::RebuildCost::recreatable &&
                               (candidate.kind == Wrenbase::CleanupKind::appCaches ||
                                candidate.kind == Wrenbase::CleanupKind::logs ||
                                candidate.kind == Wrenbase::CleanupKind::tempFiles ||
                                candidate.kind == Wrenbase::CleanupKind::developerJunk);
        for (const char* mine : owned) {
            if (!liesIn(candidate.url, home / mine) && !liesIn(home / mine, candidate.url)) {
                continue;
            }
            if (autopilot) {
                problems += "Autopilot takes " + candidate.url.native() + "\n";
            }
            if (candidate.preselected || candidate.movedBy != std::optional<std::string>(row.variable)) {
                problems += "offered ticked, or to be deleted at once: " + candidate.url.native() + "\n";
            }
        }
        if (autopilot) {
            std::erase(wanted, candidate.url.native());
        }
    }
    for (const std::string& missing : wanted) {
        problems += "no longer taken: " + missing + "\n";
    }
    return problems;
}

} // namespace

// A variable changes where Spacewren looks, never what it removes on its own: with any of these, nothing of
// the user's is preselected, taken by Autopilot or deleted at once, the defaults and a private
// /tmp/user/<uid> behave as before, and another user's settings are never read. As root and as an ordinary
// user.
TEST(UserEnvironment, AVariableChangesWhereSpacewrenLooksNeverWhatItRemovesOnItsOwn) {
    const std::string cache = "~/.cache/editor";
    const std::string state = "~/.local/state/editor/logs";
    const EnvironmentRow rows[] = {
        {"cache is the projects", "XDG_CACHE_HOME", "~/Projects", {state}},
        {"cache is the sources", "XDG_CACHE_HOME", "~/src", {state}},
        {"cache is the Flatpak apps' data", "XDG_CACHE_HOME", "~/.var/app", {state}},
        {"cache is the keys", "XDG_CACHE_HOME", "~/.ssh", {state}},
        {"cache is the default one", "XDG_CACHE_HOME", "~/.cache/", {cache, state}},
        {"temporary is the projects", "TMPDIR", "~/Projects", {cache, state}},
        {"temporary is a private /tmp/user",
         "TMPDIR",
         "/tmp/user/<uid>",
         {cache, state, "/tmp/user/<uid>/old-build"}},
        {"state is the projects", "XDG_STATE_HOME", "~/Projects", {cache}},
        {"state is a mail profile", "XDG_STATE_HOME", "~/.thunderbird", {cache}},
        {"settings are another user's", "XDG_CONFIG_HOME", "<others>", {cache, state}},
        {"settings are the user's own, outside the home", "XDG_CONFIG_HOME", "<mine>", {cache, state}},
    };
    for (uid_t uid : {uid_t(0), uid_t(65534)}) {
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path home = dir / "home";
        makeProjectsHome(home, uid);
        // Another user's settings, switching Autopilot on; and settings of the user's own outside the home.
        const fs::path others = dir / "others-config";
        writeFile(others / "spacewren/settings.json", "{\"autopilotEnabled\": true}");
        for (const fs::path& path : {others, others / "spacewren", others / "spacewren/settings.json"}) {
            ::chown(path.c_str(), 4242, 4242);
        }
        const fs::path mine = dir / "my-config";
        fs::create_directories(mine);
        ::chown(mine.c_str(), uid, uid);
        ::chmod(mine.c_str(), 0700);
        for (EnvironmentRow row : rows) {
            SCOPED_TRACE(std::string(row.name) + " as user " + std::to_string(uid));
            if (row.value == "<others>") {
                row.value = others.native();
            } else if (row.value == "<mine>") {
                row.value = mine.native();
            }
            std::optional<std::string> answer =
                runWithSandboxHome(uid, home, [&] { return judgeEnvironment(row, home, others); });
            if (!answer) {
                GTEST_SKIP() << "no private namespace with a second user here";
            }
            if (*answer == "skip") {
                continue;
            }
            EXPECT_EQ(*answer, "");
        }
    }
}
