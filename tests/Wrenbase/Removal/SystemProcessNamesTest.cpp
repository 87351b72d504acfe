#include "Wrenbase/Removal/SystemProcessNames.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;

TEST(SystemProcessNames, ReadsEveryNameOnceFromAStandInTable) {
    TempDir table;
    struct Process {
        std::string entry;
        std::optional<std::string> comm;
    };
    std::vector<Process> processes = {
        {"1", "launchd\n"},
        {"20", "zsh\n"},
        {"21", "zsh\n"},                           // same name twice: one entry
        {"22", "\n"},                              // empty name: left out
        {"23", std::string("ab\xFF\n")},           // invalid UTF-8: replaced
        {"24", std::nullopt},                      // ended since the listing
        {"25", std::string("sixteen-plus-bytes")}, // a longer stand-in name is taken whole
        {"26", std::string("cut\0after\n", 10)},   // up to the first zero byte
        {"27", "line\nfeed\n"},                    // only the final line feed ends the name
        {"self", "not-a-process\n"},
        {"0042", "leading-zero\n"},
        {"sys", std::nullopt},
    };
    for (const auto& p : processes) {
        std::filesystem::create_directories(table / p.entry);
        if (p.comm) {
            writeFile(table / p.entry / "comm", *p.comm);
        }
    }
    SystemProcessNames names(table.path());
    auto checked = names.checkedProcessNames();
    ASSERT_TRUE(checked);
    std::set<std::string> expected = {"launchd", "zsh",       "ab\xEF\xBF\xBD", "sixteen-plus-bytes",
                                      "cut",     "line\nfeed"};
    EXPECT_EQ(*checked, expected);
    EXPECT_EQ(names.processNames(), expected);
}

TEST(SystemProcessNames, UnreadableTableIsAbsentNotEmpty) {
    TempDir dir;
    SystemProcessNames missing(dir / "no-proc");
    EXPECT_FALSE(missing.checkedProcessNames());
    EXPECT_TRUE(missing.processNames().empty());
    // Through the base interface too.
    const ProcessNamesProviding& plain = missing;
    EXPECT_TRUE(plain.processNames().empty());

    SystemProcessNames empty(dir.path());
    ASSERT_TRUE(empty.checkedProcessNames());
    EXPECT_TRUE(empty.checkedProcessNames()->empty());
}

// The live table holds a child that gave itself a long name, cut to the platform's length.
TEST(SystemProcessNames, LiveTableCutsLongNames) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t child = startChild([&] {
        ::prctl(PR_SET_NAME, "spacewren-name-probe", 0, 0, 0);
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        return 0;
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    auto names = SystemProcessNames().checkedProcessNames();
    (void)!::write(release[1], &byte, 1);
    waitForExitCode(child);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }

    ASSERT_TRUE(names);
    EXPECT_TRUE(
        names->contains(std::string("spacewren-name-probe").substr(0, SystemProcessNames::nameLengthLimit)));
    EXPECT_FALSE(names->contains("spacewren-name-probe"));
}
