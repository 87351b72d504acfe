/*
 * Exercises the helper that runs an external tool with a time limit and returns its status and
 * standard output. Scripted tools provoke the difficult endings: ignoring the terminate signal,
 * leaving a grandchild on the output pipe, dying by a signal, or not starting at all. Status -1
 * stands for a run without a usable end. The line-based variant is checked on top of it for
 * trimming and decoding, and the tests at the end cover standard input and parallel runs.
 */
#include "WrenbaseDirect/RunProcess.h"
#include "Platform/ToolPaths.h"

#include "Support/FakeTool.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace WrenbaseDirect;
using TestSupport::TempDir;
using TestSupport::writeFakeTool;
using Clock = std::chrono::steady_clock;

namespace {

// True when no process of the group is left running (ended ones may wait to be reaped), waiting a few seconds
// for a signal sent to it to take effect.
bool groupGone(pid_t group) {
    // An upper bound for a slow machine; the function returns as soon as a scan finds nothing
    // left.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (true) {
        bool running = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            auto stat = TestSupport::readFile(entry.path() / "stat");
            // The process name stands in parentheses and may itself contain spaces or parentheses,
            // so the fields are counted from the last one. For `7 (a) b) S 1 7` the remainder is
            // `S 1 7`: state S, parent 1, group 7. Entries without a parenthesis, such as those
            // that are not processes, are skipped.
            auto close = stat.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream fields(stat.substr(close + 1));
            char state = 0;
            long parent = 0;
            long processGroup = 0;
            fields >> state >> parent >> processGroup;
            // Zombies and dead processes do not count: they have already ended and merely wait to
            // be collected.
            running = running || (processGroup == group && state != 'Z' && state != 'X');
        }
        if (!running) {
            return true;
        }
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Returns 0 when nothing was written. Callers must check for that before signalling, because
// `kill` with 0 addresses the caller's own process group.
pid_t pidIn(const std::filesystem::path& file) {
    auto text = TestSupport::readFile(file);
    return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

} // namespace

TEST(ToolPathsTest, MapsToolsDebianKeepsElsewhere) {
    EXPECT_EQ(Platform::ToolPaths::located("/usr/sbin/lsof"), "/usr/bin/lsof");
    EXPECT_EQ(Platform::ToolPaths::located("/bin/ps"), "/usr/bin/ps");
    // The whole path is looked up, not the tool's name, so a tool in another folder keeps its
    // path.
    EXPECT_EQ(Platform::ToolPaths::located("/tmp/fake/lsof"), "/tmp/fake/lsof");
    EXPECT_EQ(Platform::ToolPaths::located("/usr/bin/xcrun"), "/usr/bin/xcrun");
}

TEST(RunProcessTest, ReturnsStatusAndOutputArgumentsUnshelled) {
    TempDir dir;
    auto tool = writeFakeTool(dir / "tool", "for a in \"$@\"; do echo \"[$a]\"; done\nexit 3");
    auto result = runProcess(tool, {"one two", "$HOME", "*"}, 10);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, "[one two]\n[$HOME]\n[*]\n");
}

TEST(RunProcessTest, ShortLimitsMeanOneSecond) {
    TempDir dir;
    auto tool = writeFakeTool(dir / "tool", "sleep 0.5\necho done\nexit 4");
    // Each limit is below the half second the script needs, so finishing shows it was raised. NaN
    // needs care, since every ordering comparison with it is false and a plain "less than one"
    // test lets it through.
    for (double limit : {0.2, 0.0, -3.0, std::nan("")}) {
        auto result = runProcess(tool, {}, limit);
        EXPECT_EQ(result.status, 4) << limit;
        EXPECT_EQ(result.output, "done\n") << limit;
    }
}

TEST(RunProcessTest, ToolIgnoringTerminateIsKilledWithItsHelpers) {
    TempDir dir;
    // An ignored signal stays ignored in the programs the shell starts, so the `sleep` helpers
    // survive the terminate signal as well and the kill has to reach the whole group.
    auto tool = writeFakeTool(dir / "tool", "trap '' TERM\necho $$ > '" + (dir / "pid").native() +
                                                "'\necho started\nwhile :; do sleep 30; done");
    auto start = Clock::now();
    auto result = runProcess(tool, {}, 1);
    auto elapsed = Clock::now() - start;
    EXPECT_EQ(result.status, -1);
    // What was printed before the limit is kept, even though the status is -1.
    EXPECT_EQ(result.output, "started\n");
    EXPECT_GE(elapsed,
              std::chrono::seconds(3)); // the limit, then 2 s of grace; the loop never ends by itself
    // The tool's process number serves as the group number here, which relies on the tool being
    // started as the leader of its own group.
    pid_t group = pidIn(dir / "pid");
    ASSERT_GT(group, 0);
    EXPECT_TRUE(groupGone(group));
}

TEST(RunProcessTest, GrandchildHoldingTheOutputGivesNothingFiveSecondsAfterTheEnd) {
    TempDir dir;
    auto tool = writeFakeTool(dir / "tool",
                              "sleep 60 &\necho $! > '" + (dir / "pid").native() + "'\necho partial\nexit 0");
    auto start = Clock::now();
    // The limit is far above five seconds, so it cannot be what ends the wait.
    auto result = runProcess(tool, {}, 300);
    auto elapsed = Clock::now() - start;
    pid_t grandchild = pidIn(dir / "pid");
    // The answer came while the grandchild still held the output: neither its end nor the limit was awaited.
    const bool grandchildStillRan = grandchild > 0 && ::kill(grandchild, 0) == 0;
    if (grandchild > 0) {
        ::kill(grandchild, SIGKILL);
    }
    EXPECT_EQ(result.status, -1);
    // Unlike a run that hits its limit, this one loses the "partial" it had already printed.
    EXPECT_EQ(result.output, "");
    EXPECT_GE(elapsed, std::chrono::seconds(5));
    EXPECT_TRUE(grandchildStillRan);
}

TEST(RunProcessTest, LargeOutputOnBothStreamsNeverBlocks) {
    TempDir dir;
    // Each block is larger than a default pipe buffer, so leaving the error stream unread would
    // block the tool. The size below also shows that error output is not mixed into the result.
    auto tool = writeFakeTool(dir / "tool", "head -c 1048576 /dev/zero >&2\nhead -c 1048576 /dev/zero\n"
                                            "head -c 1048576 /dev/zero >&2");
    auto result = runProcess(tool, {}, 60);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.size(), 1048576u);
}

TEST(RunProcessTest, ToolsThatCannotStart) {
    TempDir dir;
    // A valid script without execute permission, in contrast to those made by `writeFakeTool`.
    TestSupport::writeFile(dir / "plain", "#!/bin/sh\necho hi\n");
    std::filesystem::create_directories(dir / "folder");
    // Created as a runnable tool first and then overwritten, so that the missing interpreter is
    // what makes the start fail.
    auto badInterpreter = writeFakeTool(dir / "broken", "");
    TestSupport::writeFile(badInterpreter, "#!/nonexistent/interpreter\n");
    for (const auto& path : {(dir / "missing").native(), (dir / "plain").native(), (dir / "folder").native(),
                             badInterpreter, std::string("relative-tool")}) {
        EXPECT_EQ(runProcess(path, {}, 5), (ProcessOutput{-1, ""})) << path;
        EXPECT_TRUE(runProcessLines(path, {}, 5).empty()) << path;
    }
}

TEST(RunProcessTest, StatusOfAToolEndedBySignal) {
    TempDir dir;
    auto tool = writeFakeTool(dir / "tool", "echo before\nkill -9 $$");
    // The signal number is returned as the status, so this end looks the same as `exit 9`.
    EXPECT_EQ(runProcess(tool, {}, 10), (ProcessOutput{9, "before\n"}));
}

TEST(RunProcessTest, LinesAreTrimmedDecodedAndKeptWhateverTheStatus) {
    TempDir dir;
    auto tool = writeFakeTool(dir / "tool", "printf 'a\\n\\n  b\\t\\n   \\n'\nexit 1");
    EXPECT_EQ(runProcessLines(tool, {}, 10), (std::vector<std::string>{"a", "b"}));

    // The bytes `\377` and a lone `\302` are not valid UTF-8 and each becomes a replacement
    // character. `\302\240` and `\342\200\203` are a no-break space and an em space, which are
    // trimmed like ordinary blanks, leaving "x".
    auto invalid = writeFakeTool(dir / "invalid", "printf '\\377ok\\302\\n \\302\\240x\\342\\200\\203\\n'");
    EXPECT_EQ(runProcessLines(invalid, {}, 10),
              (std::vector<std::string>{"\xEF\xBF\xBDok\xEF\xBF\xBD", "x"}));
    // The plain call returns the same bytes unchanged; decoding and trimming belong to the line
    // variant.
    EXPECT_EQ(runProcess(invalid, {}, 10).output, "\xFFok\xC2\n \xC2\xA0x\xE2\x80\x83\n");
}

TEST(RunProcessTest, ChildInheritsOnlyItsStandardStreams) {
    TempDir dir;
    TestSupport::writeFile(dir / "ours", "secret");
    int leaky = ::open((dir / "ours").c_str(), O_RDONLY); // deliberately without close-on-exec
    ASSERT_GE(leaky, 0);
    auto tool = writeFakeTool(dir / "tool", "ls /proc/$$/fd\nread line && echo \"read $line\"\nexit 0");
    auto lines = runProcessLines(tool, {}, 10);
    ::close(leaky);
    // A shell may keep the script open on a descriptor of its own; nothing of ours may be there.
    for (const auto& line : lines) {
        // On the null device `read` meets the end at once and the script prints no such line.
        if (line.starts_with("read")) {
            ADD_FAILURE() << "standard input was not the null device: " << line;
        }
    }
    auto links =
        runProcessLines(writeFakeTool(dir / "links", "for f in /proc/$$/fd/*; do readlink $f; done"), {}, 10);
    for (const auto& link : links) {
        EXPECT_NE(link, (dir / "ours").native());
    }
    EXPECT_FALSE(links.empty());
}

TEST(RunProcessTest, ConcurrentRunsKeepTheirOwnOutput) {
    TempDir dir;
    // The pause makes the eight runs overlap.
    auto tool = writeFakeTool(dir / "tool", "sleep 0.2\necho \"$1\"");
    std::vector<std::thread> threads;
    // Sized up front, so each thread writes to an element of its own and nothing is moved in
    // memory while they run.
    std::vector<ProcessOutput> results(8);
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value, because the loop changes it while the threads are
        // running.
        threads.emplace_back([&, i] { results[i] = runProcess(tool, {std::to_string(i)}, 30); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i], (ProcessOutput{0, std::to_string(i) + "\n"}));
    }
}
