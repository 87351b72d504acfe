/*
 * Checks how the names of running processes are gathered: from the kernel's process table when it
 * can be read, otherwise from the output of a `ps` tool. The tests swap in a made-up table, a
 * missing one, or a scripted tool. They also pin the difference between the two queries: the
 * checked one reports a failure as no value, the plain one as an empty set.
 */
#include "WrenbaseDirect/PsProcessNames.h"

#include "Support/FakeTool.h"
#include "Support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace WrenbaseDirect;
using TestSupport::TempDir;
using TestSupport::writeFakeTool;

namespace {

// A lister whose kernel table cannot be read, so the tool at `executable` answers.
PsProcessNames listerWithoutKernel(const TempDir& dir, const std::string& script) {
    PsProcessNames names;
    // The folder is never created, and that is what forces the fallback to the tool.
    names.kernel = Wrenbase::SystemProcessNames(dir / "no-proc");
    names.executable = writeFakeTool(dir / "ps", script);
    return names;
}

} // namespace

TEST(PsProcessNamesTest, KernelNamesComeFirstAndTheListerIsNotRun) {
    TempDir dir;
    std::filesystem::create_directories(dir / "proc/7");
    TestSupport::writeFile(dir / "proc/7/comm", "Finder\n");
    PsProcessNames names;
    names.kernel = Wrenbase::SystemProcessNames(dir / "proc");
    // The fake leaves a file behind when it runs, which makes an unwanted call visible even if its
    // output were ignored.
    names.executable = writeFakeTool(dir / "ps", "touch '" + (dir / "ran").native() + "'\necho Other");
    EXPECT_EQ(names.checkedProcessNames(), (std::set<std::string>{"Finder"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

TEST(PsProcessNamesTest, ListerOutputWithoutHeadings) {
    TempDir dir;
    // The arguments are checked as well: a wrong command line prints nothing useful.
    auto names = listerWithoutKernel(dir, "[ \"$*\" = '-axco comm' ] || exit 2\n"
                                          "printf 'COMM\\nFinder\\n  Dock  \\n\\nCOMMAND\\n\\tlaunchd\\n'");
    // Both headings are dropped wherever they stand, blank lines too, and spaces and tabs around a
    // name are trimmed.
    EXPECT_EQ(names.checkedProcessNames(), (std::set<std::string>{"Finder", "Dock", "launchd"}));
    EXPECT_EQ(names.processNames(), (std::set<std::string>{"Finder", "Dock", "launchd"}));
}

TEST(PsProcessNamesTest, FailingListerGivesNothing) {
    TempDir dir;
    // The first script prints a valid name before failing; a list from a failed run may be
    // incomplete, so it is discarded whole.
    for (std::string script : {"echo Finder\nexit 1", "kill -9 $$"}) {
        auto names = listerWithoutKernel(dir, script);
        EXPECT_EQ(names.checkedProcessNames(), std::nullopt) << script;
        EXPECT_TRUE(names.processNames().empty());
    }
    PsProcessNames missing;
    missing.kernel = Wrenbase::SystemProcessNames(dir / "no-proc");
    // A tool that cannot be started counts as a failed one and raises no exception.
    missing.executable = (dir / "no-such-ps").native();
    EXPECT_EQ(missing.checkedProcessNames(), std::nullopt);
}

TEST(PsProcessNamesTest, RealListerOnThisMachine) {
    TempDir dir;
    PsProcessNames names;
    // `executable` keeps its default here, so the machine's own tool answers.
    names.kernel = Wrenbase::SystemProcessNames(dir / "no-proc");
    auto listed = names.checkedProcessNames();
    ASSERT_TRUE(listed.has_value());
    // The test runner itself is running; ps shows the kernel's name for it, cut to 15 bytes.
    std::ifstream comm("/proc/self/comm");
    std::string own;
    std::getline(comm, own);
    // An empty name would make the lookup below meaningless.
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(listed->contains(own));
    EXPECT_FALSE(listed->contains("COMMAND"));
    EXPECT_FALSE(listed->contains("COMM"));
}
