#include "WrenbaseDirect/FinderTrash.h"

#include "Platform/FinderScripts.h"
#include "Platform/Trash.h"
#include "Wrenbase/Removal/TrashError.h"
#include "Wrenbase/Removal/TrashService.h"
#include "WrenbaseDirect/OsascriptRunner.h"

#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace WrenbaseDirect;
using TestSupport::TempDir;
using Wrenbase::TrashError;

namespace {

// Answers every script with a fixed text and records what it was asked.
struct FixedRunner : ScriptRunning {
    std::string answer;
    mutable std::vector<std::pair<std::string, std::string>> calls;

    explicit FixedRunner(std::string answer) : answer(std::move(answer)) {}
    std::string run(const std::string& language, const std::string& script) const override {
        calls.emplace_back(language, script);
        return answer;
    }
};

struct ThrowingRunner : ScriptRunning {
    std::string run(const std::string&, const std::string&) const override {
        throw TrashError::automationDenied();
    }
};

// A home whose Trash the stand-in works on.
struct TrashHome {
    TempDir home;
    std::filesystem::path files = Platform::trashFolder(home.path());

    // Moves a new item of `size` bytes into the Trash; its path there.
    std::filesystem::path trash(const std::string& name, std::size_t size = 5000) {
        auto original = home / "Documents" / name;
        TestSupport::writeFileOfSize(original, size);
        return Platform::moveToTrash(original, home.path());
    }
    FinderTrash finder() const {
        auto runner = std::make_shared<OsascriptRunner>(60);
        runner->home = home.path();
        return FinderTrash(runner);
    }
};

} // namespace

TEST(FinderTrashTest, SendsTheFinderScripts) {
    auto runner = std::make_shared<FixedRunner>("12");
    FinderTrash finder(runner);
    finder.emptyTrash();
    EXPECT_EQ(finder.trashSize(), 12);
    ASSERT_EQ(runner->calls.size(), 2u);
    EXPECT_EQ(runner->calls[0], (std::pair<std::string, std::string>{
                                    "AppleScript", "tell application \"Finder\" to empty trash"}));
    EXPECT_EQ(runner->calls[1],
              (std::pair<std::string, std::string>{
                  "JavaScript",
                  "Application(\"Finder\").trash.items().reduce((s, i) => s + (i.physicalSize() || 0), 0)"}));

    FinderTrash denied(std::make_shared<ThrowingRunner>());
    EXPECT_THROW(denied.emptyTrash(), TrashError);
    EXPECT_THROW(denied.trashSize(), TrashError);
}

TEST(FinderTrashTest, ReadsTheSizeAsAWholeNumber) {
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
    for (std::string text : {"", "lots", "123456789012345678901234567890", "nan", "inf", "-infinity", "1e400",
                             "12 bytes", "1,5", "++1", " 1", "0x", "9.3e18"}) {
        try {
            FinderTrash(std::make_shared<FixedRunner>(text)).trashSize();
            ADD_FAILURE() << text << " was read as a size";
        } catch (const TrashError& error) {
            EXPECT_EQ(error,
                      TrashError::scriptFailed("File Manager returned \"" + text + "\" as the Trash size"));
        }
    }
}

TEST(FinderTrashTest, StandInEmptiesTheFreedesktopTrash) {
    TrashHome trash;
    auto file = trash.trash("report.pdf");
    auto folderOriginal = trash.home / "Documents" / "Project";
    TestSupport::writeFileOfSize(folderOriginal / "deep/inner.bin", 20000);
    ::symlink("/etc/hostname", (folderOriginal / "link").c_str());
    auto folder = Platform::moveToTrash(folderOriginal, trash.home.path());
    ASSERT_TRUE(std::filesystem::exists(Platform::trashInfoPath(file)));

    auto finder = trash.finder();
    EXPECT_GT(finder.trashSize(), 0);
    finder.emptyTrash();
    EXPECT_TRUE(TestSupport::namesIn(trash.files).empty());
    EXPECT_TRUE(TestSupport::namesIn(trash.files.parent_path() / "info").empty());
    EXPECT_TRUE(std::filesystem::exists("/etc/hostname"));
    EXPECT_EQ(finder.trashSize(), 0);
}

TEST(FinderTrashTest, StandInMeasuresAllocatedBytesCountingHardLinksOnce) {
    TrashHome trash;
    auto first = trash.trash("a.bin", 100000);
    auto folderOriginal = trash.home / "Documents" / "Folder";
    TestSupport::writeFileOfSize(folderOriginal / "b.bin", 30000);
    auto folder = Platform::moveToTrash(folderOriginal, trash.home.path());
    std::filesystem::create_hard_link(first, folder / "same-as-a.bin");
    std::int64_t expected = TestSupport::allocated(first) + TestSupport::allocated(folder / "b.bin");
    EXPECT_EQ(trash.finder().trashSize(), expected);
}

TEST(FinderTrashTest, StandInWithoutATrashFolder) {
    TrashHome trash;
    auto finder = trash.finder();
    EXPECT_EQ(finder.trashSize(), 0);
    EXPECT_NO_THROW(finder.emptyTrash());
    EXPECT_FALSE(std::filesystem::exists(trash.files));
}

TEST(FinderTrashTest, StandInRefusesAnyOtherScriptAsAnUnavailableRunner) {
    TrashHome trash;
    OsascriptRunner runner(5);
    runner.home = trash.home.path();
    EXPECT_THROW(runner.run("AppleScript", "tell application \"Finder\" to quit"),
                 Platform::ScriptRunnerUnavailable);
    EXPECT_THROW(runner.run("JavaScript", "tell application \"Finder\" to empty trash"),
                 Platform::ScriptRunnerUnavailable);
    try {
        runner.run("AppleScript", "beep");
    } catch (const Platform::ScriptRunnerUnavailable& error) {
        EXPECT_STREQ(error.what(), Platform::ScriptRunnerUnavailable().what());
    }
}

TEST(FinderTrashTest, StandInLeavesAnItemWithAMountInsideAndEmptiesTheRest) {
    TrashHome trash;
    auto plain = trash.trash("plain.txt");
    auto folderOriginal = trash.home / "Documents" / "Disk";
    std::filesystem::create_directories(folderOriginal / "mnt");
    auto folder = Platform::moveToTrash(folderOriginal, trash.home.path());

    // 0: the mount refused, the item and its .trashinfo kept, the other item and its .trashinfo gone.
    auto status = TestSupport::exitCodeWithTmpfs({folder / "mnt"}, "size=1m", [&] {
        TestSupport::writeFile(folder / "mnt/on-the-mount.txt", "x");
        try {
            trash.finder().emptyTrash();
            return 1;
        } catch (const TrashError& error) {
            bool refused = error.kind() == TrashError::Kind::scriptFailed &&
                           error.message().find("another file system is mounted") != std::string::npos;
            bool kept = std::filesystem::exists(folder / "mnt/on-the-mount.txt") &&
                        std::filesystem::exists(Platform::trashInfoPath(folder));
            bool emptied =
                !std::filesystem::exists(plain) && !std::filesystem::exists(Platform::trashInfoPath(plain));
            return refused && kept && emptied ? 0 : 2;
        } catch (...) {
            return 3;
        }
    });
    if (!status) {
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
    }
    EXPECT_EQ(*status, 0);
}

TEST(FinderTrashTest, CoreTrashServiceEmptiesThroughTheStandIn) {
    TrashHome trash;
    trash.trash("old.log", 8000);
    Wrenbase::TrashService service{trash.home.path(),
                                   {},
                                   std::make_shared<FinderTrash>(trash.finder()),
                                   Wrenbase::DeletionLog(trash.home / "log.jsonl")};
    EXPECT_GT(service.trashSize().value_or(0), 0);
    const std::int64_t size = service.trashSize().value_or(0);
    EXPECT_GT(size, 0);
    EXPECT_EQ(service.emptyTrash(1), (Wrenbase::TrashService::Emptied{true, size, {}}));
    EXPECT_TRUE(TestSupport::namesIn(trash.files).empty());
}

TEST(FinderTrashTest, ReadsTheBytesDeletedAndTheFoldersLeftAlone) {
    const std::pair<std::string, Wrenbase::FinderTrashing::Emptied> answers[] = {
        {"", {}},
        {"12", {12, {}}},
        {"12\nThe Trash “/a” was left alone.\n\nThe Trash “/b” was left alone.",
         {12, {"The Trash “/a” was left alone.", "The Trash “/b” was left alone."}}},
        {"-1", {}},
        {"done\n12", {}},
    };
    for (const auto& [text, emptied] : answers) {
        EXPECT_EQ(FinderTrash(std::make_shared<FixedRunner>(text)).emptyTrash(), emptied) << text;
    }
}
