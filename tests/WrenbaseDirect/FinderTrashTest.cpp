/*
 * Checks the scripts FinderTrash sends and how it reads the answers. FinderTrash passes a language
 * and a script to the runner it was given, so fake runners can record the call, return a fixed
 * text or throw. A size answer is read strictly and a bad one throws, while an unreadable answer
 * to emptying just reports nothing deleted. One test uses the real OsascriptRunner and runs only
 * where the script tool does not exist, so its scripts cannot reach a Trash.
 */
#include "WrenbaseDirect/FinderTrash.h"

#include "Platform/ToolPaths.h"
#include "Platform/Trash.h"
#include "Wrenbase/Removal/TrashError.h"
#include "WrenbaseDirect/OsascriptRunner.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace WrenbaseDirect;
using TestSupport::TempDir;
using Wrenbase::TrashError;

namespace {

// Answers every script with a fixed text and records what it was asked.
struct FixedRunner : ScriptRunning {
    std::string answer;
    // Mutable because run is const in the interface but still has to record the call.
    mutable std::vector<std::pair<std::string, std::string>> calls;

    explicit FixedRunner(std::string answer) : answer(std::move(answer)) {}
    std::string run(const std::string& language, const std::string& script) const override {
        calls.emplace_back(language, script);
        return answer;
    }
};

// Fails on every run, to show that the runner's own TrashError comes through both operations.
struct ThrowingRunner : ScriptRunning {
    std::string run(const std::string&, const std::string&) const override {
        throw TrashError::automationDenied();
    }
};

// A home with a Trash.
struct TrashHome {
    TempDir home;

    // Moves a new item of `size` bytes into the Trash; its path there.
    std::filesystem::path trash(const std::string& name, std::size_t size = 5000) {
        auto original = home / "Documents" / name;
        TestSupport::writeFileOfSize(original, size);
        return Platform::moveToTrash(original, home.path());
    }
};

} // namespace

TEST(FinderTrashTest, SendsTheFinderScripts) {
    // The test keeps its own pointer to the runner so that it can read the recorded calls
    // afterwards.
    auto runner = std::make_shared<FixedRunner>("12");
    FinderTrash finder(runner);
    finder.emptyTrash();
    EXPECT_EQ(finder.trashSize(), 12);
    ASSERT_EQ(runner->calls.size(), 2u);
    EXPECT_EQ(runner->calls[0], (std::pair<std::string, std::string>{
                                    "AppleScript", "tell application \"Finder\" to empty trash"}));
    // The "|| 0" makes an item without a size count as 0 instead of spoiling the sum.
    EXPECT_EQ(runner->calls[1],
              (std::pair<std::string, std::string>{
                  "JavaScript",
                  "Application(\"Finder\").trash.items().reduce((s, i) => s + (i.physicalSize() || 0), 0)"}));

    FinderTrash denied(std::make_shared<ThrowingRunner>());
    EXPECT_THROW(denied.emptyTrash(), TrashError);
    EXPECT_THROW(denied.trashSize(), TrashError);
}

TEST(FinderTrashTest, ReadsTheSizeAsAWholeNumber) {
    // Fractions round half away from zero, so 2.5 gives 3 and -2.5 gives -3. Hexadecimal is
    // accepted too: 0x1p3 is 1 times 2 to the power 3, or 8. The two 64-bit limits must come back
    // exactly, which a detour through double would not manage for 9223372036854775807.
    const std::pair<std::string, std::int64_t> numbers[] = {
        {"0", 0},
        {"42", 42},
        {"-5", -5},
        {"+7", 7},
        {"2.5", 3},
        {"-2.5", -3},
        {"1.5e2", 150},
        {"0x10", 16},
        {"0x1p3", 8},
        {"-0.4", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"1e-400", 0},
    };
    for (const auto& [text, size] : numbers) {
        EXPECT_EQ(FinderTrash(std::make_shared<FixedRunner>(text)).trashSize(), size) << text;
    }
    // The whole text has to be one number within 64 bits. "12 bytes" has text left over, " 1"
    // starts with a space, and 9.3e18 lies just above the largest value, about 9.22e18.
    for (std::string text : {"", "lots", "123456789012345678901234567890", "nan", "inf", "-infinity", "1e400",
                             "12 bytes", "1,5", "++1", " 1", "0x", "9.3e18"}) {
        // Caught by hand because the message is compared as well, and it must quote the answer
        // unchanged.
        try {
            FinderTrash(std::make_shared<FixedRunner>(text)).trashSize();
            ADD_FAILURE() << text << " was read as a size";
        } catch (const TrashError& error) {
            EXPECT_EQ(error, TrashError::scriptFailed("The file manager returned \"" + text +
                                                      "\" as the Trash size"));
        }
    }
}

// Linux has no script tool: the Finder's scripts empty nothing here, by any text.
TEST(FinderTrashTest, OnThisSystemTheScriptsReachNoTrash) {
    if (std::filesystem::exists(Platform::ToolPaths::scriptTool)) {
        GTEST_SKIP() << "this system has a script tool";
    }
    TrashHome trash;
    auto file = trash.trash("kept.txt");
    FinderTrash finder(std::make_shared<OsascriptRunner>(5));
    // A tool that cannot be started surfaces as a system_error, not as a TrashError about an
    // answer.
    EXPECT_THROW(finder.emptyTrash(), std::system_error);
    EXPECT_THROW(finder.trashSize(), std::system_error);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(FinderTrashTest, ReadsTheBytesDeletedAndTheFoldersLeftAlone) {
    // The first line is the byte count and each later line that is not blank names a folder left
    // alone. If the first line is no valid count, the rest is ignored too: "done" followed by 12
    // reports neither bytes nor messages.
    const std::pair<std::string, Wrenbase::FinderTrashing::Emptied> answers[] = {
        {"", {}},
        {"12", {12, {}, std::nullopt}},
        {"12\nThe Trash “/a” was left alone.\n\nThe Trash “/b” was left alone.",
         {12, {"The Trash “/a” was left alone.", "The Trash “/b” was left alone."}, std::nullopt}},
        {"-1", {}},
        {"done\n12", {}},
    };
    for (const auto& [text, emptied] : answers) {
        EXPECT_EQ(FinderTrash(std::make_shared<FixedRunner>(text)).emptyTrash(), emptied) << text;
    }
}
