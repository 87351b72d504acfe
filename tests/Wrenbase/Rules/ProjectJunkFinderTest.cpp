/*
 * Creates project trees with markers, build folders, ignore files and git repositories, then
 * checks which folders the finder offers for deletion. A folder has to pass several gates:
 * evidence that it can be recreated (a marker beside it, a tag inside it or a line in the ignore
 * file), a project that has been idle long enough, no tracked files and no protected content. The
 * tests vary one gate at a time and keep the others open. Within a test the dates are set after
 * the files are written and git has run, since both would make the project look busy.
 */
#include "Wrenbase/Rules/ProjectJunkFinder.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include "Platform/URLPaths.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The clock is frozen. junkCutoff repeats the 3 hours given to the finder, so junkOld (10 hours
// back) is idle and recent (1 hour back) is not.
const Date junkNow = dateFromTimespec(1'750'000'000, 0);
const Date junkCutoff = junkNow - 3h;
const Date junkOld = junkNow - 10h;
const Date recent = junkNow - 1h;

// The 3 is the idle time in hours and the 6 limits the depth of the walk; the tests of the cutoff
// and of the depth rely on these two numbers.
ProjectJunkFinder junkFinder() {
    return ProjectJunkFinder{3, 6, [] { return junkNow; }};
}

std::vector<std::string> found(const fs::path& root, const std::vector<CleanupCandidate>& candidates) {
    std::vector<std::string> paths;
    for (const auto& candidate : candidates) {
        // fs::relative resolves links in both paths, so the expectations hold even if the
        // temporary directory itself is reached through one.
        paths.push_back(fs::relative(candidate.url, root).native());
    }
    return paths;
}

std::vector<std::string> search(const fs::path& root) {
    return found(root, junkFinder().find({root}));
}

using Paths = std::vector<std::string>;

// A Node project at `dir` whose installed packages folder holds one package.
void nodeProject(const fs::path& dir) {
    writeFile(dir / "package.json", "{}");
    // A source file three levels below the project, which lets the idle tests change something
    // deep inside without touching a direct entry.
    writeFile(dir / "src/lib/index.js", "x");
    writeFile(dir / "node_modules/left-pad/index.js", "x");
}

} // namespace

TEST(ProjectJunkFinder, OffersDependenciesOfAnIdleProject) {
    TempDir dir;
    nodeProject(dir / "app");
    // Dates the whole tree first; the two calls below then move single items, and in the opposite
    // order they would be overwritten.
    setModifiedTree(dir.path(), junkOld);
    setModified(dir / "app/node_modules/left-pad/index.js", recent); // inside the candidate: does not matter
    // The newest date that counts, one minute after the rest, so it can be told apart as the
    // source of lastUsed.
    setModified(dir / "app/package.json", junkOld + 1min);

    auto candidates = junkFinder().find({dir.path()});
    ASSERT_EQ(candidates.size(), 1u);
    const auto& c = candidates[0];
    EXPECT_EQ(c.url, dir / "app/node_modules");
    EXPECT_EQ(c.id, Platform::resolvingSymlinksInPath(dir / "app/node_modules").native());
    EXPECT_EQ(c.kind, CleanupKind::developerJunk);
    EXPECT_EQ(c.cost, RebuildCost::redownload);
    EXPECT_EQ(c.lastUsed, junkOld + 1min);
    EXPECT_FALSE(c.preselected);
    // The finder does not measure; a size has to be filled in by whoever uses the candidate.
    EXPECT_EQ(c.bytes, 0);
    EXPECT_FALSE(c.ownerBundleID || c.title || c.stamp || c.newestChange || c.minimumIdle);
    EXPECT_TRUE(c.companions.empty());
}

// Shows which dates make a project busy: its direct entries, and files and folders further down
// among the sources. The project folder's own date and the dates of build folders do not count.
TEST(ProjectJunkFinder, IdleRules) {
    struct Case {
        const char* what;
        const char* item;
        Date date;
        bool offered;
    };
    // The cutoff is inclusive: a change exactly 3 hours ago is still idle, one nanosecond later it
    // is not. That second row needs a file system that stores nanoseconds.
    const Case cases[] = {
        {"newest direct entry exactly at the cutoff", "app/package.json", junkCutoff, true},
        {"newest direct entry just after the cutoff", "app/package.json", junkCutoff + 1ns, false},
        {"a source file changed three folders down", "app/src/lib/index.js", recent, false},
        {"a folder changed below the project", "app/src/lib", recent, false},
        {"the project folder's own date", "app", recent, true},
        {"a build folder beside the candidate", "app/dist", recent, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        nodeProject(dir / "app");
        // Exists in every case, so the row that changes its date differs from the others in the
        // date alone. It is not offered itself, as package.json does not vouch for dist.
        fs::create_directories(dir / "app/dist/x");
        setModifiedTree(dir.path(), junkOld);
        setModified(dir / c.item, c.date);
        EXPECT_EQ(search(dir.path()), c.offered ? Paths{"app/node_modules"} : Paths{});
    }
    // A folder without a project marker is never idle.
    TempDir dir;
    // Everything here is old, so the missing marker is the one reason for the empty result.
    writeFile(dir / "plain/node_modules/x/index.js", "x");
    setModifiedTree(dir.path(), junkOld);
    EXPECT_EQ(search(dir.path()), Paths{});
}

// Finding an idle project does not end the walk: its subfolders are searched on, and a nested
// project contributes folders of its own.
TEST(ProjectJunkFinder, NestedProjectsInsideAnIdleProject) {
    TempDir dir;
    nodeProject(dir / "mono");
    nodeProject(dir / "mono/packages/web");
    writeFile(dir / "mono/packages/web/.next/cache/x", "x");
    setModifiedTree(dir.path(), junkOld);
    // Walk order is listing order.
    auto paths = search(dir.path());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
              (Paths{"mono/node_modules", "mono/packages/web/.next", "mono/packages/web/node_modules"}));
}

TEST(ProjectJunkFinder, MarkersQualifyTheirFolders) {
    struct Case {
        const char* marker;
        const char* folder;
        std::optional<RebuildCost> cost; // absent: not offered
    };
    // A marker vouches for particular folder names, not for whatever lies beside it: package.json
    // covers node_modules and .next but not dist, Pods or target. The cost follows the folder:
    // installed packages have to be downloaded again, build output merely slows the next build.
    const Case cases[] = {
        {"package.json", "node_modules", RebuildCost::redownload},
        {"pyproject.toml", ".venv", RebuildCost::redownload},
        {"requirements.txt", "venv", RebuildCost::redownload},
        {"Podfile", "Pods", RebuildCost::redownload},
        {"Cargo.toml", "target", RebuildCost::slowerNextBuild},
        {"pom.xml", "target", RebuildCost::slowerNextBuild},
        {"Package.swift", ".build", RebuildCost::slowerNextBuild},
        {"package.json", ".next", RebuildCost::slowerNextBuild},
        {"package.json", "dist", std::nullopt},
        {"package.json", "Pods", std::nullopt},
        {"package.json", "target", std::nullopt},
        {"build.gradle", "target", std::nullopt},
        {"App.xcodeproj", "Pods", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + " beside " + c.folder);
        TempDir dir;
        writeFile(dir / "p" / c.marker, "x");
        writeFile(dir / "p" / c.folder / "file", "x");
        setModifiedTree(dir.path(), junkOld);
        auto candidates = junkFinder().find({dir.path()});
        if (c.cost) {
            // Stops the test on a mismatch, which keeps the access to candidates[0] below from
            // reading an empty list.
            ASSERT_EQ(found(dir.path(), candidates), Paths{std::string("p/") + c.folder});
            EXPECT_EQ(candidates[0].cost, *c.cost);
        } else {
            EXPECT_EQ(found(dir.path(), candidates), Paths{});
        }
    }
}

// The name dist proves nothing by itself, so a tag file inside it or a line in the project's
// ignore file has to speak for it.
TEST(ProjectJunkFinder, OtherEvidenceAndTheIgnoreFile) {
    struct Case {
        const char* what;
        std::optional<std::string> gitignore;
        const char* inside; // a file put inside "dist"
        bool offered;
    };
    // A line counts when, after trimming blanks and at most one slash at either end, exactly the
    // folder's name is left: "  /dist/ " becomes dist, while "//dist" keeps a slash and fails.
    // Patterns are not interpreted, so "dis*" does not match. A carriage return or a Unicode
    // separator also ends a line, and one invalid byte voids the whole file, even its valid dist
    // line.
    const Case cases[] = {
        {"no evidence", std::nullopt, "x", false},
        {"cache tag", std::nullopt, "CACHEDIR.TAG", true},
        {"virtual environment", std::nullopt, "pyvenv.cfg", true},
        {"bare name", "node_modules\ndist\n", "x", true},
        {"leading slash", "/dist", "x", true},
        {"trailing slash", "dist/", "x", true},
        {"both slashes and spaces", "  /dist/ \t", "x", true},
        {"no-break spaces", "\u00A0dist\u3000", "x", true},
        {"carriage returns", "a\r\ndist\rb", "x", true},
        {"Unicode line separator", "a\u2028dist\u2029b", "x", true},
        {"double star", "**/dist", "x", false},
        {"wildcard", "dis*", "x", false},
        {"parent folder", "web/dist", "x", false},
        {"negation", "!dist", "x", false},
        {"comment", "# dist", "x", false},
        {"two slashes", "//dist", "x", false},
        {"contents only", "dist/*", "x", false},
        {"not UTF-8", "dist\n\xFF\n", "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "p/package.json", "{}");
        // The content is a plain x in every case, so the tag files are recognised by their names.
        writeFile(dir / "p/dist" / c.inside, "x");
        if (c.gitignore) {
            writeFile(dir / "p/.gitignore", *c.gitignore);
        }
        setModifiedTree(dir.path(), junkOld);
        EXPECT_EQ(search(dir.path()), c.offered ? Paths{"p/dist"} : Paths{});
    }
}

// Cargo.toml would let target through in all five cases; a single tracked file inside it is enough
// to withhold it.
TEST(ProjectJunkFinder, TrackedFilesKeepAFolder) {
    struct Case {
        const char* what;
        const char* added;
        const char* setup;
        bool offered;
    };
    // target2 begins with the same letters, so tracked paths have to be compared up to the slash:
    // target2/file is not inside target. Version 4 of the index shortens a path by the prefix it
    // shares with the one before, and a reader must rebuild the full names to see target/keep.txt.
    const Case cases[] = {
        {"a file inside is tracked", "Cargo.toml target/keep.txt", nullptr, false},
        {"only sources are tracked", "Cargo.toml src", nullptr, true},
        {"a similar name is tracked", "Cargo.toml target2", nullptr, true},
        {"tracked, index version 4", "Cargo.toml target/keep.txt", "update-index --index-version 4", false},
        {"untracked, index version 4", "Cargo.toml src", "update-index --index-version 4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto repo = dir / "code/rusty";
        writeFile(repo / "Cargo.toml", "x");
        writeFile(repo / "src/main.rs", "x");
        writeFile(repo / "target2/file", "x");
        writeFile(repo / "target/keep.txt", "x");
        git(dir, repo, "init -q");
        // Adding is enough without a commit, because git add already records the paths in the
        // index.
        git(dir, repo, std::string("add ") + c.added);
        if (c.setup) {
            git(dir, repo, c.setup);
        }
        // Comes after the git commands, which write into the repository and would otherwise leave
        // recent dates behind.
        setModifiedTree(dir / "code", junkOld);
        EXPECT_EQ(search(dir / "code"), c.offered ? Paths{"rusty/target"} : Paths{});
    }
}

// When a repository is present but its index cannot be used, nobody can tell whether the folder is
// tracked. The marker is then not enough, and the project must list the folder in its own ignore
// file.
TEST(ProjectJunkFinder, WithoutAReadableIndexTheProjectsIgnoreFileDecides) {
    enum class Repository {
        gitFileWithoutGitdir,
        indexMissing,
        indexVersion5,
        indexLinkedToDevice,
        gitFileFifo
    };
    struct Case {
        const char* what;
        Repository repository;
        const char* projectIgnore; // in the project folder (a subfolder of the repository)
        bool offered;
    };
    const Case cases[] = {
        {"\".git\" file without gitdir, listed", Repository::gitFileWithoutGitdir, "node_modules/", true},
        {"\".git\" file without gitdir, not listed", Repository::gitFileWithoutGitdir, nullptr, false},
        {"index missing, listed", Repository::indexMissing, "/node_modules", true},
        {"index missing, listed only at the repository root", Repository::indexMissing, nullptr, false},
        {"index of version 5, listed", Repository::indexVersion5, "node_modules", true},
        {"index of version 5, not listed", Repository::indexVersion5, "other", false},
        {"index is a link to /dev/zero, listed", Repository::indexLinkedToDevice, "node_modules", true},
        {"index is a link to /dev/zero, not listed", Repository::indexLinkedToDevice, nullptr, false},
        {"\".git\" is a FIFO, listed", Repository::gitFileFifo, "node_modules", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto repo = dir / "repo";
        nodeProject(repo / "web");
        // Present in every case. The rows without an ignore file of their own show that this entry
        // at the repository root does not count for the project in web.
        writeFile(repo / ".gitignore", "node_modules\n");
        if (c.projectIgnore) {
            writeFile(repo / "web/.gitignore", c.projectIgnore);
        }
        switch (c.repository) {
        case Repository::gitFileWithoutGitdir:
            writeFile(repo / ".git", "not a pointer\n");
            break;
        case Repository::indexMissing:
            fs::create_directories(repo / ".git");
            break;
        case Repository::indexVersion5:
            // The length is given because the text holds zero bytes; built from the pointer alone,
            // the string would end after DIRC.
            writeFile(repo / ".git/index", std::string("DIRC\0\0\0\x05\0\0\0\0", 12));
            break;
        case Repository::indexLinkedToDevice:
            fs::create_directories(repo / ".git");
            // This device delivers zeros without end, so a reader that waits for the end of the
            // file would not return.
            fs::create_symlink("/dev/zero", repo / ".git/index");
            break;
        case Repository::gitFileFifo:
            // Opening a FIFO for reading normally blocks until somebody writes, so the finder must
            // not open it like a regular file.
            ASSERT_EQ(::mkfifo((repo / ".git").c_str(), 0644), 0);
            break;
        }
        setModifiedTree(dir.path(), junkOld);
        EXPECT_EQ(search(dir.path()), c.offered ? Paths{"repo/web/node_modules"} : Paths{});
    }
}

TEST(ProjectJunkFinder, GitdirFilePointsToTheRepository) {
    TempDir dir;
    auto work = dir / "code/app";
    nodeProject(work);
    writeFile(work / "node_modules/vendored.js", "x");
    git(dir, work, "init -q");
    git(dir, work, "add package.json node_modules/vendored.js");
    fs::create_directories(dir / "store");
    // The repository has to move away first, because the pointer file written next takes the same
    // name.
    fs::rename(work / ".git", dir / "store/app.git");
    // The relative path starts at the folder that holds the .git file: from code/app two levels up
    // and into store/app.git. The blanks around it have to be trimmed.
    writeFile(work / ".git", "  gitdir: \t../../store/app.git \n\n");
    setModifiedTree(dir.path(), junkOld);
    EXPECT_EQ(search(dir / "code"), Paths{}); // the moved index still tracks a file inside

    writeFile(work / ".git", "gitdir: ../../store/app.git\n"); // git itself wants the plain form
    // Takes the file out of the index but leaves it on disk, so the folder's content is the same
    // as before and only the tracking differs.
    git(dir, work, "rm -q --cached node_modules/vendored.js");
    // The pointer file and the package folder's entry in the index were just rewritten, so the
    // tree is dated again.
    setModifiedTree(dir.path(), junkOld);
    EXPECT_EQ(search(dir / "code"), Paths{"app/node_modules"});
}

// Even a qualified folder of an idle project is kept if it holds something that cannot be rebuilt,
// such as a checkout or a deployment key.
TEST(ProjectJunkFinder, ProtectedContentKeepsAFolder) {
    struct Case {
        const char* folder;
        const char* item;
        bool offered;
    };
    // Keys count only below a folder named exactly deploy, at whatever depth the rows show;
    // deployment does not match. For packages, @scope/pkg/.git and pkg/sub/.git lie equally deep,
    // yet only the first keeps the folder: a scope groups packages, so the look goes one level
    // further there.
    const Case cases[] = {
        {"target", "debug/build/.git", false},          // a checkout somewhere inside
        {"target", "release/deploy/id.json", false},    // a deployment key
        {"target", "deploy/a/b/x-keypair.json", false}, // deeper inside a "deploy" folder
        {"target", "id.json", true},                    // no "deploy" folder below the candidate
        {"target", "keys/id.json", true},
        {"target", "deployment/id.json", true},
        {"node_modules", "pkg/.git", false}, // a package's own checkout
        {"node_modules", "@scope/pkg/.git", false},
        {"node_modules", "pkg/sub/.git", true},   // two levels are looked at, no more
        {"node_modules", "deploy/id.json", true}, // dependencies get the checkout test only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.item);
        TempDir dir;
        // Both markers are written, so target and node_modules each have their evidence and the
        // content alone decides.
        writeFile(dir / "p/Cargo.toml", "x");
        writeFile(dir / "p/package.json", "x");
        // Here .git is a plain file, which is enough to count as a checkout.
        writeFile(dir / "p" / c.folder / c.item, "x");
        setModifiedTree(dir.path(), junkOld);
        EXPECT_EQ(search(dir.path()), c.offered ? Paths{std::string("p/") + c.folder} : Paths{});
    }
}

// The content check gives up beyond a number of items, and a folder that was not fully looked at
// is kept.
TEST(ProjectJunkFinder, TooManyItemsKeepAFolder) {
    TempDir dir;
    writeFile(dir / "p/Cargo.toml", "x");
    fs::create_directories(dir / "p/target/many");
    for (int i = 0; i < 20'000; ++i) { // 20,000 files and their folder
        ::close(::creat((dir / "p/target/many" / std::to_string(i)).c_str(), 0644));
    }
    setModifiedTree(dir.path(), junkOld);
    // A generous time budget: this is about the item limit, and a loaded machine must not turn it into a
    // test of the clock.
    auto patient = junkFinder();
    patient.contentLookBudget = std::chrono::minutes(10);
    EXPECT_EQ(found(dir.path(), patient.find({dir.path()})), Paths{});
    // Brings the count from 20,001 to 20,000, which is still accepted. It changes the date of the
    // folder many, but that lies inside the candidate and does not make the project busy, so no
    // new dating is needed.
    fs::remove(dir / "p/target/many/0");
    EXPECT_EQ(found(dir.path(), patient.find({dir.path()})), Paths{"p/target"});
}

TEST(ProjectJunkFinder, WhatTheWalkDoesNotEnter) {
    TempDir dir;
    auto root = dir / "root";
    fs::create_directories(root);
    // Elsewhere, outside the root: reached only through links.
    nodeProject(dir / "elsewhere/linked");
    fs::create_directory_symlink(dir / "elsewhere", root / "link");
    writeFile(root / "p/package.json", "x");
    // The marker is real but the packages folder is a link, and a linked folder is not offered.
    fs::create_directory_symlink(dir / "elsewhere/linked/node_modules", root / "p/node_modules");
    // Pods without a Podfile: neither offered nor entered.
    nodeProject(root / "q/Pods/inner");
    writeFile(root / "q/package.json", "x");
    // Hidden folders, bundles and Xcode containers are not entered.
    for (const char* folder : {".hidden", "Tool.app", "X.xcodeproj", "X.xcworkspace"}) {
        nodeProject(root / "r" / folder / "inner");
    }
    // Depth: a project folder at depth 5 is searched, one at depth 6 is not.
    nodeProject(root / "1/2/3/4/five");
    nodeProject(root / "1/2/3/4/5/six");
    // Includes the folders outside the root, so a followed link would lead to an idle project and
    // show up in the result.
    setModifiedTree(dir.path(), junkOld);
    EXPECT_EQ(search(root), Paths{"1/2/3/4/five/node_modules"});
}

// An ignore file that is no regular file must neither hang the search nor serve as evidence. A
// finder that read it blindly would keep this test from ending.
TEST(ProjectJunkFinder, OutsideFileTrapsEndPromptly) {
    struct Case {
        const char* what;
        bool fifo;
    };
    for (const auto& c : {Case{"link to /dev/zero", false}, Case{"FIFO", true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "p/package.json", "x");
        writeFile(dir / "p/dist/x", "x");
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((dir / "p/.gitignore").c_str(), 0644), 0);
        } else {
            fs::create_symlink("/dev/zero", dir / "p/.gitignore");
        }
        setModifiedTree(dir.path(), junkOld);
        EXPECT_EQ(search(dir.path()), Paths{});
    }
}

TEST(ProjectJunkFinder, StopsWhenCancelled) {
    TempDir dir;
    nodeProject(dir / "a");
    setModifiedTree(dir.path(), junkOld);
    std::stop_source stop;
    stop.request_stop();
    // Unlike the large-file search, a stopped search returns an empty list and does not throw.
    EXPECT_TRUE(junkFinder().find({dir.path()}, stop.get_token()).empty());
    // A missing root is passed over and the roots after it are still searched.
    EXPECT_EQ(junkFinder().find({dir / "missing", dir.path()}).size(), 1u);
}
