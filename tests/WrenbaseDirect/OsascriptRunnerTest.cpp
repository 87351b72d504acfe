/*
 * Runs scripts through small shell scripts standing in for `osascript` and checks what the caller
 * gets back. A run that ends with status 0 returns its trimmed standard output; a run that fails
 * throws a `TrashError` built from its error text, or from its status when there is none. The
 * remaining tests cover the time limit, output too large for a pipe, a descendant that keeps the
 * streams open, and a tool that cannot be started.
 */
#include "WrenbaseDirect/OsascriptRunner.h"

#include "Wrenbase/Removal/TrashError.h"

#include "Support/FakeTool.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <system_error>

using namespace WrenbaseDirect;
using TestSupport::TempDir;
using TestSupport::writeFakeTool;
using Wrenbase::TrashError;

namespace {

// A runner whose script tool is the fake `script`.
OsascriptRunner fakeRunner(const TempDir& dir, const std::string& script, double timeout = 10) {
    OsascriptRunner runner(timeout);
    // The script is written to the same path on each call with one folder, so a runner has to be
    // used before the next one is made there; after that it would run the newer script.
    runner.executable = writeFakeTool(dir / "osascript", script);
    return runner;
}

// The TrashError a run throws, failing the test when it throws none.
std::optional<TrashError> trashErrorOf(const OsascriptRunner& runner) {
    try {
        runner.run("AppleScript", "return 1");
        // Not fatal, so control falls through to the empty result. Callers must assert on it
        // before reading the error.
        ADD_FAILURE() << "the run succeeded";
    } catch (const TrashError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(OsascriptRunnerTest, PassesLanguageAndScriptAsFourArgumentsAndTrimsTheOutput) {
    TempDir dir;
    // The script prints its arguments between blank lines, spaces and a carriage return, all of
    // which must be trimmed. The quotes and `$x` have to arrive untouched, as no shell expands
    // them on the way.
    auto runner = fakeRunner(dir, "printf '\\n\\n  %s|%s|%s|%s \\r\\n\\n' \"$1\" \"$2\" \"$3\" \"$4\"");
    EXPECT_EQ(runner.run("JavaScript", "say \"hi\"; $x"), "-l|JavaScript|-e|say \"hi\"; $x");

    auto number = fakeRunner(dir, "printf '\\n\\n42\\n\\n'\necho 'execution error (-1743)' >&2");
    EXPECT_EQ(number.run("JavaScript", "1"), "42"); // the error text does not count when the status is 0
}

TEST(OsascriptRunnerTest, FailuresBecomeTrashErrors) {
    TempDir dir;
    struct Case {
        std::string script;
        TrashError expected;
    };
    // In order: an error text with -1743 becomes the denial; with no error text, the status is
    // reported and the "partial" output ignored; other text is trimmed and passed on; an invalid
    // byte turns into the replacement character; an end by signal 9 reads like status 9.
    const Case cases[] = {
        {"echo '37:42: execution error: Not authorised to send Apple events to Finder. (-1743)' >&2\nexit 1",
         TrashError::automationDenied()},
        {"echo partial\nexit 1", TrashError::scriptFailed("osascript exited with 1")},
        {"printf '\\n  syntax error: A identifier can’t go after this identifier. (-2740)\\n\\n' >&2\nexit 2",
         TrashError::scriptFailed("syntax error: A identifier can’t go after this identifier. (-2740)")},
        {"printf 'bad \\377 byte' >&2\nexit 1", TrashError::scriptFailed("bad \xEF\xBF\xBD byte")},
        {"kill -9 $$", TrashError::scriptFailed("osascript exited with 9")},
    };
    for (const auto& c : cases) {
        auto error = trashErrorOf(fakeRunner(dir, c.script));
        ASSERT_TRUE(error) << c.script;
        EXPECT_EQ(*error, c.expected) << c.script << ": " << error->what();
    }
}

TEST(OsascriptRunnerTest, LimitIsAtLeastOneSecondAndAnOverrunIsStopped) {
    TempDir dir;
    // The script needs half a second, so a limit of 0 taken literally would have stopped it.
    EXPECT_EQ(fakeRunner(dir, "sleep 0.5\necho 7", 0).run("AppleScript", "1"), "7");

    // `exec` makes `sleep` the tool process itself, so the terminate signal ends it directly and
    // its number, 15, appears as the status.
    auto error = trashErrorOf(fakeRunner(dir, "exec sleep 30", 1));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, TrashError::scriptFailed("osascript exited with 15"));
}

TEST(OsascriptRunnerTest, LargeOutputOnBothStreamsIsDrainedWhileTheScriptRuns) {
    TempDir dir;
    // One megabyte is more than a pipe holds by default, so a script blocks if either stream is
    // left unread. Turning the zero bytes into `x` gives text that can be compared.
    const std::string megabyte = "head -c 1048576 /dev/zero | tr '\\000' x";
    auto runner = fakeRunner(dir, megabyte + " >&2\n" + megabyte + "\n" + megabyte + " >&2", 60);
    EXPECT_EQ(runner.run("AppleScript", "1"), std::string(1048576, 'x'));

    // On failure the message is the complete error text, not shortened, and standard output is
    // dropped.
    auto failing = fakeRunner(dir, megabyte + "\n" + megabyte + " >&2\nexit 1", 60);
    auto error = trashErrorOf(failing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), std::string(1048576, 'x'));
}

TEST(OsascriptRunnerTest, DescendantHoldingTheStreamsDoesNotHoldTheCaller) {
    TempDir dir;
    // The background `sleep` inherits both streams and keeps them open for a minute after the
    // script has ended. Its process number is saved so that the test can end it afterwards.
    auto runner = fakeRunner(dir, "sleep 60 &\necho $! > '" + (dir / "pid").native() + "'\necho 5\nexit 0");
    EXPECT_EQ(runner.run("JavaScript", "1"), "5");
    auto pid = TestSupport::readFile(dir / "pid");
    if (!pid.empty()) {
        ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    }
}

TEST(OsascriptRunnerTest, ToolThatCannotStartThrowsItsLaunchError) {
    TempDir dir;
    OsascriptRunner runner(5);
    runner.executable = (dir / "missing").native();
    EXPECT_THROW(runner.run("AppleScript", "1"), std::system_error);
}
