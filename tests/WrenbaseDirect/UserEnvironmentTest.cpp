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
#include "Wrenbase/Removal/DeletionLog.h"
#include "Wrenbase/Removal/FileManagerTrasher.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/RemovalChoice.h"
#include "Wrenbase/Removal/Remover.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Rules/AppSupportCaches.h"
#include "Wrenbase/Rules/CleanupRules.h"
#include "Wrenbase/Rules/LargeFilesFinder.h"
#include "Wrenbase/Rules/ScanSettings.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "Wrenbase/Scan/ScanReport.h"
#include "WrenbaseDirect/AppRegistry.h"
#include "WrenbaseDirect/TempFilesFinder.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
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
                return "skip: " + temporary.native() +
                       " is missing here: no tmpfs could be mounted on /tmp/user in the sandbox";
            }
            writeFileOfSize(temporary / "old-build/output", 1'500'000);
            setModifiedTree(temporary / "old-build",
                            std::chrono::system_clock::now() - std::chrono::hours(72));
            Row row{"private /tmp/user", {{"TMPDIR", temporary.native()}},    "", "", "", "",
                    temporary.native(),  {(temporary / "old-build").native()}};
            return judge(row, home);
        });
        if (!answer) {
            GTEST_SKIP() << "no private namespace with a second user here";
        }
        if (answer->starts_with("skip: ")) {
            GTEST_SKIP() << "as user " << uid << ", " << answer->substr(6);
        }
        EXPECT_EQ(*answer, "") << "as user " << uid;
    }
}

namespace {

// The user's own things in the home of the table below: nothing in them is ever taken without the user's tick
// or deleted for good.
const char* const owned[] = {"Projects",     "src",       ".var",    ".ssh",
                             ".thunderbird", "Documents", "Desktop", "Pictures"};

// A program in the home whose menu entry lies in ~/Projects/applications: found only when the data folder is
// moved there.
constexpr const char* toolID = "org.example.WrenTestTool";

// A home with projects (sources and .git), a Flatpak app's data, a mail profile, keys and the desktop
// folders, an idle item in each default folder, a dedicated cache folder of the user's own (~/.cache-own) and
// a program with its menu entry; every file old enough to be offered. `owner` owns all of it.
void makeProjectsHome(const fs::path& home, uid_t owner) {
    for (const char* file :
         {"Projects/thesis/main.tex", "Projects/thesis/.git/HEAD", "Projects/thesis/logs/build.log",
          "Projects/webapp/src/app.js", "Projects/webapp/server.log", "Projects/webapp/.git/config",
          "src/kernel/Makefile", "src/kernel/.git/HEAD", ".var/app/org.example.App/data/db",
          ".var/app/org.example.App/cache/blob", ".thunderbird/profile/mail.log", ".ssh/id_ed25519",
          "Documents/report.odt", "Desktop/notes.txt", "Pictures/holiday.jpg", ".cache/editor/blob",
          ".local/state/editor/logs/today", ".cache-own/editor/blob"}) {
        writeFileOfSize(home / file, 1'500'000);
    }
    writeFile(home / "tools/wren-test-tool", "#!/bin/sh\n");
    ::chmod((home / "tools/wren-test-tool").c_str(), 0755);
    writeFile(home / "Projects/applications" / (std::string(toolID) + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=Wren Test Tool\nExec=" +
                  (home / "tools/wren-test-tool").native() + "\n");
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
    // Items found in the folder the variable names: offered and sized, but never ticked, and marked as found
    // there.
    std::vector<std::string> shown = {};
};

// The regular files below `folder`, by identity, with where each one is: a file moved to the Trash keeps it.
std::map<std::pair<dev_t, ino_t>, fs::path> filesBelow(const fs::path& folder) {
    std::map<std::pair<dev_t, ino_t>, fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            files.emplace(std::pair(info.st_dev, info.st_ino), it->path());
        }
    }
    return files;
}

// What Autopilot, the quick clean and a group's tick would take, and what a removal would delete for good,
// with one variable set, as the sandbox's user: every problem found, one a line; empty when all holds.
// "skip: …" with the reason when the row's folder cannot be made here.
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
            return "skip: there is no /tmp/user here and no tmpfs could be mounted on it in the sandbox";
        }
        std::error_code error;
        fs::create_directories(value, error);
        if (error || !fs::is_directory(value)) {
            return "skip: " + value + " cannot be made here: " + error.message();
        }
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

    // What a scan offers: the rules' and the settings folder's items, sized as the scan sizes them; the
    // user's own temporary and cache folders (the machine's shared ones are not this test's); and what the
    // uninstaller takes along with each program the user may remove.
    std::vector<Wrenbase::CleanupCandidate> found = Wrenbase::CleanupRules{home, {}}.candidates();
    for (auto& candidate : Wrenbase::AppSupportCaches(home, std::vector<fs::path>{}).find()) {
        found.push_back(std::move(candidate));
    }
    std::vector<Wrenbase::CleanupCandidate> offered =
        Wrenbase::FileScanner{}.measure(found, Wrenbase::ScanReport{}, std::chrono::system_clock::now());
    std::vector<WrenbaseDirect::TempFilesFinder::Root> roots;
    for (auto& root : WrenbaseDirect::TempFilesFinder::defaultRoots()) {
        if (!WrenbaseDirect::TempFilesFinder::isSharedFolder(root.url)) {
            roots.push_back(std::move(root));
        }
    }
    for (auto& candidate : WrenbaseDirect::TempFilesFinder(24, roots).find()) {
        offered.push_back(std::move(candidate));
    }
    WrenbaseDirect::Uninstaller uninstaller(home, std::vector<fs::path>{}, std::vector<fs::path>{},
                                            Wrenbase::FileScanner{}, WrenbaseDirect::AppRegistry::inert(), 0);
    uninstaller.desktop.flatpak.clear();
    for (const WrenbaseDirect::InstalledApp& app : uninstaller.installedApps()) {
        std::vector<Wrenbase::CleanupCandidate> files = uninstaller.candidates(app);
        // The first is the program itself, picked by the user on the Uninstall page; its files follow.
        for (std::size_t i = 1; i < files.size(); ++i) {
            offered.push_back(std::move(files[i]));
        }
    }

    const Wrenbase::SafetyGuard guard(home, {}, Wrenbase::Protections::active({}), nullptr, nullptr, nullptr);
    // Autopilot as if every kind were allowed it: it takes no more than that.
    const std::set<Wrenbase::CleanupKind> everyKind(Wrenbase::allCleanupKinds.begin(),
                                                    Wrenbase::allCleanupKinds.end());
    using Wrenbase::RemovalChoice;
    std::vector<std::string> wanted;
    for (const std::string& text : row.taken) {
        wanted.push_back(expand(text));
    }
    std::vector<std::string> shown;
    for (const std::string& text : row.shown) {
        shown.push_back(expand(text));
    }
    std::vector<Wrenbase::CleanupCandidate> autopilot;
    std::vector<Wrenbase::CleanupCandidate> byHand;
    for (const Wrenbase::CleanupCandidate& candidate : offered) {
        if (std::find(shown.begin(), shown.end(), candidate.url.native()) != shown.end()) {
            if (candidate.preselected || candidate.movedBy != std::optional<std::string>(row.variable) ||
                candidate.bytes <= 0) {
                problems += "offered ticked, unmarked or unsized: " + candidate.url.native() + "\n";
            }
            std::erase(shown, candidate.url.native());
        }
        if (guard.standingRefusal(candidate)) {
            continue;
        }
        const bool autopilotTakes = RemovalChoice::autopilotTakes(candidate, everyKind);
        const bool unticked = !candidate.preselected && !autopilotTakes &&
                              !RemovalChoice::quickCleanTakes(candidate) &&
                              !RemovalChoice::groupTickTakes(candidate);
        for (const char* mine : owned) {
            if (!liesIn(candidate.url, home / mine) && !liesIn(home / mine, candidate.url)) {
                continue;
            }
            if (!unticked) {
                problems += "taken without the user's own tick: " + candidate.url.native() + "\n";
            }
            if (candidate.movedBy != std::optional<std::string>(row.variable)) {
                problems += "not marked as found in the folder $" + std::string(row.variable) +
                            " names: " + candidate.url.native() + "\n";
            }
            byHand.push_back(candidate);
            break;
        }
        if (autopilotTakes) {
            autopilot.push_back(candidate);
            std::erase(wanted, candidate.url.native());
        }
    }
    for (const std::string& missing : wanted) {
        problems += "no longer taken: " + missing + "\n";
    }
    for (const std::string& missing : shown) {
        problems += "not offered: " + missing + "\n";
    }

    // The real removal: Autopilot's share in safe mode, as it runs, then everything of the user's that was
    // offered, as if the user had ticked it, in full mode. Every file of theirs is still in the home
    // afterwards, in place or in the Trash.
    std::map<std::pair<dev_t, ino_t>, fs::path> before;
    for (const char* mine : owned) {
        before.merge(filesBelow(home / mine));
    }
    const Wrenbase::Remover remover(guard, std::make_shared<Wrenbase::FileManagerTrasher>(),
                                    Wrenbase::DeletionLog(home / ".removals.log"));
    auto remove = [&](const std::vector<Wrenbase::CleanupCandidate>& items, bool fullMode) {
        std::vector<Wrenbase::CleanupCandidate> deleted;
        std::vector<Wrenbase::CleanupCandidate> trashed;
        for (const Wrenbase::CleanupCandidate& item : items) {
            (RemovalChoice::deletesForGood(item, fullMode, false) ? deleted : trashed).push_back(item);
        }
        remover.remove(deleted, Wrenbase::RemovalMode::delete_);
        remover.remove(trashed, Wrenbase::RemovalMode::trash);
    };
    remove(autopilot, false);
    remove(byHand, true);
    const std::map<std::pair<dev_t, ino_t>, fs::path> after = filesBelow(home);
    for (const auto& [identity, path] : before) {
        if (!after.contains(identity)) {
            problems += "deleted for good: " + path.native() + "\n";
        }
    }
    return problems;
}

} // namespace

// A variable changes where Spacewren looks, never what it removes on its own: with any of these, nothing of
// the user's is taken by Autopilot, the quick clean or a group's tick, or deleted for good by a removal; the
// defaults, a dedicated cache folder of the user's own and a private /tmp/user/<uid> behave as before, and
// another user's settings are never read. As root and as an ordinary user, each row in a home of its own.
TEST(UserEnvironment, AVariableChangesWhereSpacewrenLooksNeverWhatItRemovesOnItsOwn) {
    const std::string cache = "~/.cache/editor";
    const std::string state = "~/.local/state/editor/logs";
    const std::string entry = "~/Projects/applications/" + std::string(toolID) + ".desktop";
    const EnvironmentRow rows[] = {
        {"cache is the projects", "XDG_CACHE_HOME", "~/Projects", {state}, {"~/Projects/thesis"}},
        {"cache is the sources", "XDG_CACHE_HOME", "~/src", {state}},
        {"cache is the Flatpak apps' data", "XDG_CACHE_HOME", "~/.var/app", {state}},
        {"cache is the keys", "XDG_CACHE_HOME", "~/.ssh", {state}},
        {"cache is the default one", "XDG_CACHE_HOME", "~/.cache/", {cache, state}},
        {"cache is a dedicated folder of the user's own",
         "XDG_CACHE_HOME",
         "~/.cache-own",
         {state},
         {"~/.cache-own/editor"}},
        {"temporary is the projects", "TMPDIR", "~/Projects", {cache, state}},
        {"temporary is a private /tmp/user",
         "TMPDIR",
         "/tmp/user/<uid>",
         {cache, state, "/tmp/user/<uid>/old-build"}},
        {"state is the projects", "XDG_STATE_HOME", "~/Projects", {cache}},
        {"state is a mail profile", "XDG_STATE_HOME", "~/.thunderbird", {cache}},
        {"data is the projects", "XDG_DATA_HOME", "~/Projects", {cache, state}, {entry}},
        {"settings are another user's", "XDG_CONFIG_HOME", "<others>", {cache, state}},
        {"settings are the user's own, outside the home", "XDG_CONFIG_HOME", "<mine>", {cache, state}},
    };
    std::vector<std::string> skipped;
    for (uid_t uid : {uid_t(0), uid_t(65534)}) {
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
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
        for (std::size_t index = 0; index < std::size(rows); ++index) {
            EnvironmentRow row = rows[index];
            SCOPED_TRACE(std::string(row.name) + " as user " + std::to_string(uid));
            if (row.value == "<others>") {
                row.value = others.native();
            } else if (row.value == "<mine>") {
                row.value = mine.native();
            }
            // Each row removes what it may, so each has a home of its own.
            const fs::path home = dir / ("home-" + std::to_string(index)) / "home";
            fs::create_directories(home.parent_path());
            ::chmod(home.parent_path().c_str(), 0755);
            makeProjectsHome(home, uid);
            std::optional<std::string> answer =
                runWithSandboxHome(uid, home, [&] { return judgeEnvironment(row, home, others); });
            if (!answer) {
                GTEST_SKIP() << "no private namespace with a second user here";
            }
            if (answer->starts_with("skip: ")) {
                skipped.push_back(std::string(row.name) + " as user " + std::to_string(uid) + ": " +
                                  answer->substr(6));
                continue;
            }
            EXPECT_EQ(*answer, "");
        }
    }
    if (!skipped.empty()) {
        std::string reasons;
        for (const std::string& reason : skipped) {
            reasons += "\n  " + reason;
        }
        GTEST_SKIP() << "every other row passed; these could not run here:" << reasons;
    }
}
