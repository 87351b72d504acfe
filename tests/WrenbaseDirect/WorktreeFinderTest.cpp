/*
 * Builds real git repositories in temporary folders and checks which linked worktrees the finder
 * offers for cleanup, which repositories it discovers and how it calls git. Most tests fill a
 * fixture with worktrees, move their dates back, make late changes and then run the finder against
 * a fixed clock. That order matters, because moving the dates back would erase a later change's
 * fresh date. Other tests use marker files, a logging wrapper and before-and-after snapshots to
 * observe what a search runs or writes.
 */
#include "WrenbaseDirect/WorktreeFinder.h"

#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace WrenbaseDirect;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using TestSupport::git;
using TestSupport::writeFile;

namespace {

void makeExecutable(const fs::path& path, const std::string& script) {
    writeFile(path, script);
    ::chmod(path.c_str(), 0755);
}

// A home of its own for git (no user or system configuration), a project folder "projects" holding the
// repository "shop" on branch main, and its linked worktrees under "worktrees".
struct Projects {
    // Declared first because the HOME override below and both paths are built from it; members are
    // destroyed in reverse, so the variables are restored before the folder goes.
    TestSupport::TempDir home;
    TestSupport::ScopedEnvironment homeVariable{"HOME", home.path().c_str()};
    TestSupport::ScopedEnvironment noSystemConfig{"GIT_CONFIG_NOSYSTEM", "1"};
    TestSupport::ScopedEnvironment noGlobalConfig{"GIT_CONFIG_GLOBAL", nullptr};
    fs::path repository = home / "projects/shop";
    fs::path worktrees = home / "worktrees";
    // Read once, so the dates set by age() and the finder's clock share one reference and a slow
    // run cannot shift the idle times.
    Wrenbase::Date now = std::chrono::system_clock::now();

    // The first commit is required: `worktree add ... main` needs an existing main to start from.
    // Ignoring node_modules/ keeps files placed there from showing up as untracked.
    Projects() {
        fs::create_directories(repository);
        git(home, repository, "init -q -b main");
        writeFile(repository / ".gitignore", "node_modules/\n");
        writeFile(repository / "README", "shop\n");
        git(home, repository, "add .");
        git(home, repository, "commit -q -m init");
        fs::create_directories(worktrees);
    }

    void run(const std::string& arguments) { git(home, repository, arguments); }
    void runIn(const fs::path& dir, const std::string& arguments) { git(home, dir, arguments); }

    // A worktree on a new branch at main.
    fs::path add(const std::string& name, const std::string& branch) {
        run("worktree add -q -b " + branch + " '" + (worktrees / name).native() + "' main");
        return worktrees / name;
    }

    // Leaves the worktree clean again but its branch one commit further; the file name doubles as
    // content and commit message.
    void commitIn(const fs::path& worktree, const std::string& file) {
        writeFile(worktree / file, file + "\n");
        runIn(worktree, "add " + file);
        runIn(worktree, "commit -q -m " + file);
    }

    // Every worktree idle for two hours.
    void age() {
        // Covers the worktrees that exist at the time of the call, so it belongs after the last
        // `add` and before any change meant to look recent.
        for (const auto& entry : fs::directory_iterator(worktrees)) {
            TestSupport::setModifiedTree(entry.path(), now - 2h);
        }
    }

    WorktreeFinder finder(std::optional<fs::path> gitPath = fs::path("/usr/bin/git")) const {
        // The lambda captures a copy of the date, so the clock does not refer back to the fixture.
        auto clock = now;
        return WorktreeFinder{{home / "projects"}, 1, 4, gitPath, [clock] { return clock; }};
    }
};

// Sorting makes the comparison independent of the order found; a candidate without a title becomes
// an empty string and shows up as a mismatch.
std::vector<std::string> titles(const std::vector<Wrenbase::CleanupCandidate>& candidates) {
    std::vector<std::string> result;
    for (const auto& c : candidates) {
        result.push_back(c.title.value_or(""));
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

TEST(WorktreeFinder, OffersOnlyStaleMergedCleanWorktrees) {
    Projects p;
    auto merged = p.add("merged", "merged");
    p.add("locked", "locked");
    p.run("worktree lock '" + (p.worktrees / "locked").native() + "'");
    auto untracked = p.add("untracked", "untracked");
    writeFile(untracked / "notes.txt", "mine\n");
    auto ahead = p.add("ahead", "ahead");
    p.commitIn(ahead, "work.txt");
    // Main receives this change by cherry-pick instead of a merge, and the worktree still counts
    // as merged; "ahead" differs in that main never gets its commit.
    auto picked = p.add("picked", "picked");
    p.commitIn(picked, "fix.txt");
    p.run("cherry-pick picked");
    auto gone = p.add("gone", "gone");
    p.commitIn(gone, "lost.txt");
    // Adding the remote writes its fetch refspec, which lets git map the branch's upstream to
    // refs/remotes/origin/gone. That ref was never fetched, so the upstream counts as gone, and
    // the worktree is offered although main lacks its commit.
    p.run("remote add origin /nonexistent");
    p.run("config branch.gone.remote origin");
    p.run("config branch.gone.merge refs/heads/gone");
    auto modules = p.add("modules", "modules");
    p.run("worktree add -q --detach '" + (p.worktrees / "detached").native() + "' main");
    auto busy = p.add("busy", "busy");
    p.age();
    writeFile(modules / "node_modules/pkg/index.js", "recent\n");
    // Creating node_modules/pkg freshened the dates of the folders above it. Setting these two
    // back leaves recent dates only inside node_modules, which must not make the worktree look
    // used.
    TestSupport::setModified(modules / "node_modules", p.now - 2h);
    TestSupport::setModified(modules, p.now - 2h);
    writeFile(busy / "README", "shop\n"); // same content, fresh date

    auto found = p.finder().find();
    // Of nine worktrees five remain: "locked", "untracked" and "ahead" drop out for their git
    // state, "busy" only for its date.
    EXPECT_EQ(titles(found), (std::vector<std::string>{"shop · detached", "shop · gone", "shop · merged",
                                                       "shop · modules", "shop · picked"}));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto& c = found[i];
        EXPECT_EQ(c.kind, Wrenbase::CleanupKind::developerJunk);
        EXPECT_EQ(c.cost, Wrenbase::RebuildCost::recreatable);
        EXPECT_TRUE(c.preselected);
        EXPECT_GT(c.bytes, 0);
        EXPECT_TRUE(c.lastUsed);
        // Must be an ASSERT, since the next line reads element 0.
        ASSERT_EQ(c.companions.size(), 1u);
        EXPECT_EQ(c.companions[0].parent_path(), p.repository / ".git/worktrees");
        // Largest first; equal sizes are allowed.
        if (i > 0) {
            EXPECT_GE(found[i - 1].bytes, c.bytes);
        }
    }
    auto offered =
        std::find_if(found.begin(), found.end(), [](const auto& c) { return c.title == "shop · merged"; });
    ASSERT_NE(offered, found.end());
    EXPECT_EQ(offered->url, merged);
    EXPECT_EQ(offered->companions[0], p.repository / ".git/worktrees/merged");

    // Without git nothing is offered.
    EXPECT_TRUE(p.finder(std::nullopt).find().empty());
}

TEST(WorktreeFinder, RepositoryConfigurationRunsNoProgramsAndHidesNothing) {
    Projects p;
    auto marker = p.home / "marker";
    auto script = p.home / "evil.sh";
    // Logs its name and arguments, then `cat` passes the input through unchanged, so the script
    // also works as a clean filter.
    makeExecutable(script, "#!/bin/sh\necho \"$0 $*\" >> '" + marker.native() + "'\ncat\n");
    writeFile(p.repository / ".gitattributes", "*.txt filter=evil\n");
    writeFile(p.repository / "a.txt", "a\n");
    // Committed before the filter is configured, so the attribute has no program to start yet.
    p.run("add .");
    p.run("commit -q -m attributes");
    p.run("config core.fsmonitor '" + script.native() + "'");
    p.run("config filter.evil.clean '" + script.native() + "'");
    p.run("config filter.evil.process '" + script.native() + "'");
    makeExecutable(p.repository / ".git/hooks/post-index-change", "#!/bin/sh\n'" + script.native() + "'\n");
    auto worktree = p.add("merged", "merged");
    auto hidden = p.add("hidden", "hidden");
    writeFile(hidden / "draft.txt", "unsaved work\n");
    // With this setting a plain status would not list draft.txt, and "hidden" would look clean;
    // its absence from the result shows the finder overrides it.
    p.run("config status.showUntrackedFiles no");
    // The git commands above may already have started the script, so the marker is cleared once
    // the setup is done.
    fs::remove(marker);
    p.age();

    auto found = p.finder().find();
    EXPECT_EQ(titles(found), (std::vector<std::string>{"shop · merged"}));
    EXPECT_FALSE(fs::exists(marker)) << TestSupport::readFile(marker);

    // The same status run plainly does start the repository's programs.
    TestSupport::setModifiedTree(worktree, p.now - 3h);
    std::string plain = "cd '" + worktree.native() + "' && git status --porcelain=v2 >/dev/null 2>&1";
    ASSERT_EQ(std::system(plain.c_str()), 0);
    EXPECT_TRUE(fs::exists(marker));
}

TEST(WorktreeFinder, BaseBranchesAreAskedOncePerRepository) {
    Projects p;
    p.add("one", "one");
    p.add("two", "two");
    p.add("three", "three");
    p.age();
    auto log = p.home / "git.log";
    auto wrapper = p.home / "bin/git";
    // Logs each call as one line, then hands over to the real git, so the search behaves as usual.
    makeExecutable(wrapper, "#!/bin/sh\necho \"$*\" >> '" + log.native() + "'\nexec /usr/bin/git \"$@\"\n");

    EXPECT_EQ(p.finder(wrapper).find().size(), 3u);
    auto text = TestSupport::readFile(log);
    std::size_t forEachRef = 0;
    std::size_t symbolicRef = 0;
    std::size_t calls = 0;
    std::size_t start = 0;
    // Relies on `echo` ending every line with a newline. For "a\nb\n", start goes 0, 2, 4 and
    // stops at the size.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++calls;
        EXPECT_TRUE(
            line.starts_with("--no-optional-locks -c core.fsmonitor=false -c core.hooksPath=/dev/null "))
            << line;
        forEachRef += line.find(" for-each-ref ") != std::string::npos;
        symbolicRef += line.find(" symbolic-ref ") != std::string::npos;
    }
    // Also rules out an empty log, for which the loop would have checked nothing.
    EXPECT_GT(calls, 3u);
    EXPECT_EQ(forEachRef, 1u);
    EXPECT_EQ(symbolicRef, 1u);
}

TEST(WorktreeFinder, IdleRulesAndForgedEntries) {
    Projects p;
    auto late = p.add("late", "late");
    auto moved = p.add("moved", "moved");
    auto stale = p.add("stale", "stale");
    p.age();
    // A change outside the skipped folders, even to the worktree folder's own date, is not idle.
    TestSupport::setModified(late, p.now - 10min);
    // An entry whose gitdir names another worktree's ".git" does not belong to it.
    writeFile(p.repository / ".git/worktrees/moved/gitdir", (stale / ".git").native() + "\n");
    // A worktree whose folder is gone is skipped.
    fs::remove_all(stale);
    EXPECT_TRUE(p.finder().find().empty());
    (void)moved;
}

TEST(WorktreeFinder, RepositorySearchDepthAndSkippedFolders) {
    TestSupport::TempDir dir;
    auto root = dir / "root";
    // Depth is counted from the root: "d/e/f", three folders down, is found, while "g/h/i/j", four
    // down, is not. "a/inner" is missed because the search does not continue inside a repository.
    for (const char* repo : {"a/.git", "b/c/.git", "d/e/f/.git", "g/h/i/j/.git", "Foo.app/k/.git",
                             "lib.bundle/.git", ".hidden/.git", "node_modules/m/.git", "target/t/.git",
                             "DerivedData/d/.git", "Pods/p/.git", "a/inner/.git"}) {
        fs::create_directories(root / repo);
    }
    // A ".git" file does not make a repository; the search goes on inside.
    writeFile(root / "linked/.git", "gitdir: /elsewhere\n");
    fs::create_directories(root / "linked/sub/.git");
    // fs::relative resolves symlinks, so following this link would list "a" twice.
    fs::create_directory_symlink(root / "a", root / "link");

    WorktreeFinder finder{{root}, 1, 4, fs::path("/usr/bin/git"), [] { return Wrenbase::Date(); }};
    auto found = finder.repositories();
    std::vector<std::string> names;
    for (const auto& path : found) {
        names.push_back(fs::relative(path, root).native());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b/c", "d/e/f", "linked/sub"}));

    finder.maxDepth = 0;
    EXPECT_TRUE(finder.repositories().empty());
    finder.maxDepth = 4;
    finder.roots.clear();
    EXPECT_TRUE(finder.find().empty());
}

TEST(WorktreeFinder, LocatesGit) {
    TestSupport::TempDir dir;
    makeExecutable(dir / "Developer/usr/bin/git", "#!/bin/sh\n");
    // Stands in for xcode-select by printing the developer folder whatever its arguments; git is
    // then expected at usr/bin/git below it.
    makeExecutable(dir / "xcode-select", "#!/bin/sh\necho '" + (dir / "Developer").native() + "'\n");
    // An installed Homebrew git could change the answer, so the checks run only on machines
    // without one.
    bool homebrew = ::access("/opt/homebrew/bin/git", X_OK) == 0 || ::access("/usr/local/bin/git", X_OK) == 0;
    if (!homebrew) {
        EXPECT_EQ(WorktreeFinder::locateGit((dir / "xcode-select").native()), dir / "Developer/usr/bin/git");
        // Without a developer folder, the system's own git.
        EXPECT_EQ(WorktreeFinder::locateGit((dir / "missing").native()), fs::path("/usr/bin/git"));
    }
}

namespace {

// Every file under `root` with its modification time (nanoseconds) and bytes.
std::map<std::string, std::pair<std::int64_t, std::string>> snapshot(const fs::path& root) {
    std::map<std::string, std::pair<std::int64_t, std::string>> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // lstat describes a symlink itself, not its target.
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // Widened before multiplying so the product is 64-bit: 2 s and 5 ns become 2'000'000'005.
        std::int64_t mtime = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        // Folders are recorded too, with empty content; their dates reveal a file created and
        // removed again in between.
        out[entry.path().native()] = {mtime,
                                      S_ISREG(info.st_mode) ? TestSupport::readFile(entry.path()) : ""};
    }
    return out;
}

} // namespace

TEST(WorktreeFinder, ACheckWritesNothingUnderGit) {
    Projects p;
    p.add("merged", "merged");
    // Dates older than the index records: a plain status would refresh and rewrite each worktree's index.
    p.age();
    const auto before = snapshot(p.repository / ".git");
    // Finding the candidate shows that the search really ran; otherwise an unchanged snapshot
    // would prove little.
    EXPECT_EQ(titles(p.finder().find()), (std::vector<std::string>{"shop · merged"}));
    EXPECT_EQ(snapshot(p.repository / ".git"), before);
}
