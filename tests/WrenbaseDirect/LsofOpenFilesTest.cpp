/*
 * Checks that LsofOpenFiles collects the paths a lister prints, and gives no result when the
 * lister fails. Two tests use small scripts with fixed output; the last one runs the default
 * lister against a file that a child process holds open.
 */
#include "WrenbaseDirect/LsofOpenFiles.h"

#include "Support/ChildProcess.h"
#include "Support/FakeTool.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace WrenbaseDirect;
using TestSupport::TempDir;
using TestSupport::writeFakeTool;

TEST(LsofOpenFilesTest, NameLinesOfTheFieldOutput) {
    TempDir dir;
    LsofOpenFiles files;
    files.userName = "someone";
    // The script exits with 2 unless the arguments match exactly, so a changed command shows up as
    // no result. Only lines starting with "n" are names: the indented one is skipped, trailing
    // spaces are cut, and a bare "n" gives an empty path.
    files.executable = writeFakeTool(
        dir / "lsof", "[ \"$*\" = '-nP -Fn -u someone' ] || exit 2\n"
                      "printf 'p123\\nfcwd\\nn/Users/a\\nf3\\nn/Users/a/b.txt  \\n n/not/a/name\\nn\\n'");
    EXPECT_EQ(files.openFiles(), (std::set<std::string>{"/Users/a", "/Users/a/b.txt", ""}));
}

TEST(LsofOpenFilesTest, FailingListerGivesNothing) {
    TempDir dir;
    LsofOpenFiles files;
    // A name is printed before the failure, so partial output must not be returned.
    files.executable = writeFakeTool(dir / "lsof", "printf 'p1\\nn/Users/a\\n'\nexit 1");
    EXPECT_EQ(files.openFiles(), std::nullopt);
    files.executable = (dir / "missing").native();
    EXPECT_EQ(files.openFiles(), std::nullopt);
}

TEST(LsofOpenFilesTest, RealListerReportsAFileHeldOpenByAChild) {
    TempDir dir;
    TestSupport::writeFile(dir / "held.txt", "x");
    // Resolved first because the lister reports real paths, and the temporary folder may be
    // reached through a symbolic link.
    auto held = std::filesystem::canonical(dir / "held.txt");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = TestSupport::startChild([&] {
        ::close(ready[0]);
        int fd = ::open(held.c_str(), O_RDONLY);
        char byte = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        return 0;
    });
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child has tried to open the file, so the listing cannot run too early.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(byte, 'y');

    // Listed while the child still holds the file. The child is then killed before the assertions,
    // so a failing one leaves no process behind.
    auto files = LsofOpenFiles{}.openFiles();
    ::kill(child, SIGKILL);
    TestSupport::waitForExitCode(child);
    ASSERT_TRUE(files.has_value());
    EXPECT_TRUE(files->contains(held.native()));
}
