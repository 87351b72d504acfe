/*
 * Empties and measures Trash folders in temporary homes, using real files, links and mounts. Items
 * get there through Platform::moveToTrash, which also leaves a .trashinfo record, so emptying has
 * two things to remove for each item. Some tests call FreedesktopTrash directly; others go through
 * TrashService to check the reported bytes and the log as well. The mount tests run their checks
 * inside exitCodeWithTmpfs and return 0 for success or another number that tells which check
 * failed.
 */
#include "WrenbaseDirect/FreedesktopTrash.h"

#include "Platform/Trash.h"
#include "Wrenbase/Removal/TrashError.h"
#include "Wrenbase/Removal/TrashService.h"

#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace WrenbaseDirect;
using TestSupport::TempDir;
using Wrenbase::TrashError;

namespace {

// A home whose Trash is emptied and measured.
struct UserTrash {
    TempDir home;
    // Computed from home, so it has to stay declared after it: members are initialised in
    // declaration order.
    std::filesystem::path files = Platform::trashFolder(home.path());

    // Moves a new item of `size` bytes into the Trash; its path there.
    std::filesystem::path trash(const std::string& name, std::size_t size = 5000) {
        auto original = home / "Documents" / name;
        TestSupport::writeFileOfSize(original, size);
        return Platform::moveToTrash(original, home.path());
    }
    // Each call builds a new object from the home path, and what they share is the state on disk.
    FreedesktopTrash finder() const { return FreedesktopTrash(home.path()); }
};

} // namespace

TEST(FreedesktopTrashTest, EmptiesTheFreedesktopTrash) {
    UserTrash trash;
    auto file = trash.trash("report.pdf");
    // A nested file shows that folders are emptied to the bottom, and the symbolic link points
    // outside the Trash so that following it would do visible damage.
    auto folderOriginal = trash.home / "Documents" / "Project";
    TestSupport::writeFileOfSize(folderOriginal / "deep/inner.bin", 20000);
    ::symlink("/etc/hostname", (folderOriginal / "link").c_str());
    auto folder = Platform::moveToTrash(folderOriginal, trash.home.path());
    ASSERT_TRUE(std::filesystem::exists(Platform::trashInfoPath(file)));

    auto finder = trash.finder();
    EXPECT_GT(finder.trashSize(), 0);
    finder.emptyTrash();
    EXPECT_TRUE(TestSupport::namesIn(trash.files).empty());
    // The info folder sits beside the files folder and holds the .trashinfo records. One left
    // behind would describe an item that no longer exists.
    EXPECT_TRUE(TestSupport::namesIn(trash.files.parent_path() / "info").empty());
    // Only the link may go, not the file it points to.
    EXPECT_TRUE(std::filesystem::exists("/etc/hostname"));
    EXPECT_EQ(finder.trashSize(), 0);
}

TEST(FreedesktopTrashTest, MeasuresAllocatedBytesCountingHardLinksOnce) {
    UserTrash trash;
    auto first = trash.trash("a.bin", 100000);
    auto folderOriginal = trash.home / "Documents" / "Folder";
    TestSupport::writeFileOfSize(folderOriginal / "b.bin", 30000);
    auto folder = Platform::moveToTrash(folderOriginal, trash.home.path());
    // This is a second name for the blocks of a.bin, in another trashed item, so the links have to
    // be recognised across items and not just within one folder.
    std::filesystem::create_hard_link(first, folder / "same-as-a.bin");
    // Allocated space is compared, not file length: with 4096-byte blocks, 100000 bytes take 25
    // blocks, or 102400 bytes. The expected sum has a.bin once, b.bin once and nothing for the
    // folder.
    std::int64_t expected = TestSupport::allocated(first) + TestSupport::allocated(folder / "b.bin");
    EXPECT_EQ(trash.finder().trashSize(), expected);
}

TEST(FreedesktopTrashTest, WithoutATrashFolder) {
    UserTrash trash;
    auto finder = trash.finder();
    // A Trash that does not exist counts as empty, and neither measuring nor emptying may create
    // it.
    EXPECT_EQ(finder.trashSize(), 0);
    EXPECT_NO_THROW(finder.emptyTrash());
    EXPECT_FALSE(std::filesystem::exists(trash.files));
}

// An item emptying cannot delete whole (a mount inside) is kept, not counted beforehand and named; the rest
// goes, and the emptying is logged with what it deleted.
TEST(FreedesktopTrashTest, KeepsAnItemWithAMountInsideAndEmptiesAndLogsTheRest) {
    UserTrash trash;
    auto plain = trash.trash("plain.txt");
    auto folderOriginal = trash.home / "Documents" / "Disk";
    // The mount point is made before the move, so it travels with the folder and ends up inside
    // the trashed item.
    std::filesystem::create_directories(folderOriginal / "mnt");
    auto folder = Platform::moveToTrash(folderOriginal, trash.home.path());
    // Measured now because the file will be gone once the Trash is emptied.
    const std::int64_t plainBytes = TestSupport::allocated(plain);
    const Wrenbase::DeletionLog log(trash.home / "log.jsonl");

    // 0: the mount named before and after, the item and its .trashinfo kept, the other item and its
    // .trashinfo gone, and the line logged with what went.
    auto status = TestSupport::exitCodeWithTmpfs({folder / "mnt"}, "size=1m", [&] {
        // Written after the mount is in place, so the file lies on the mounted file system and not
        // in the folder beneath it.
        TestSupport::writeFile(folder / "mnt/on-the-mount.txt", "x");
        Wrenbase::TrashService service{
            trash.home.path(), {}, std::make_shared<FreedesktopTrash>(trash.finder()), log};
        // Only the start of the message is compared, so the words after it may vary.
        const std::string named =
            "“" + folder.native() + "” stays in the Trash: another file system is mounted";
        const auto before = service.emptiableSize();
        const auto told = service.foldersLeftAlone();
        // The size offered beforehand must equal the plain file alone and not be marked partial,
        // with exactly one message about the item that stays.
        if (!before || before->bytes != plainBytes || before->partial || told.size() != 1 ||
            told.front().find(named) != 0) {
            return 1;
        }
        const auto emptied = service.emptyTrash(std::nullopt);
        // The messages after emptying must be the same as those announced before it.
        if (emptied.bytes != plainBytes || !emptied.logged || emptied.leftAlone != told) {
            return 2;
        }
        const auto lines = log.recent(10);
        // Emptying writes one line for the whole run, with the files folder as its path, not one
        // line per item.
        if (lines.size() != 1 || lines[0].mode != Wrenbase::LogMode::emptyTrash ||
            lines[0].bytes != plainBytes || lines[0].path != trash.files.native()) {
            return 3;
        }
        // The file on the mount shows that nothing was deleted through the mount point. The record
        // must stay as well, since its item does.
        bool kept = std::filesystem::exists(folder / "mnt/on-the-mount.txt") &&
                    std::filesystem::exists(Platform::trashInfoPath(folder));
        bool emptiedPlain =
            !std::filesystem::exists(plain) && !std::filesystem::exists(Platform::trashInfoPath(plain));
        return kept && emptiedPlain ? 0 : 4;
    });
    // Without a status the checks never ran, and reading *status below would be invalid.
    if (!status) {
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
    }
    EXPECT_EQ(*status, 0);
}

// Kept alone, with nothing else to delete, the item makes emptying fail in its own words; nothing is logged.
TEST(FreedesktopTrashTest, KeepingTheOnlyItemFailsInItsWords) {
    UserTrash trash;
    auto folderOriginal = trash.home / "Documents" / "Disk";
    std::filesystem::create_directories(folderOriginal / "mnt");
    auto folder = Platform::moveToTrash(folderOriginal, trash.home.path());
    const Wrenbase::DeletionLog log(trash.home / "log.jsonl");
    auto status = TestSupport::exitCodeWithTmpfs({folder / "mnt"}, "size=1m", [&] {
        Wrenbase::TrashService service{
            trash.home.path(), {}, std::make_shared<FreedesktopTrash>(trash.finder()), log};
        try {
            service.emptyTrash(std::nullopt);
            // Reached only when emptying returned normally, which is the first way to fail; 2
            // stands for a wrong error, a log entry or a lost item.
            return 1;
        } catch (const TrashError& error) {
            // The kind is scriptFailed although no script runs here, so the message is what tells
            // the cause, beginning with the item's path.
            const bool named = error.kind() == TrashError::Kind::scriptFailed &&
                               error.message().find("“" + folder.native() +
                                                    "” stays in the Trash: another file system") == 0;
            return named && log.recent(10).empty() && std::filesystem::exists(folder / "mnt") ? 0 : 2;
        }
    });
    if (!status) {
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
    }
    EXPECT_EQ(*status, 0);
}

TEST(FreedesktopTrashTest, CoreTrashServiceEmptiesThroughIt) {
    UserTrash trash;
    trash.trash("old.log", 8000);
    Wrenbase::TrashService service{trash.home.path(),
                                   {},
                                   std::make_shared<FreedesktopTrash>(trash.finder()),
                                   Wrenbase::DeletionLog(trash.home / "log.jsonl")};
    EXPECT_GT(service.trashSize().value_or(0), 0);
    // Taken before emptying, because the result below must report the same number of bytes.
    const std::int64_t size = service.trashSize().value_or(0);
    EXPECT_GT(size, 0);
    EXPECT_EQ(service.emptyTrash(1), (Wrenbase::TrashService::Emptied{true, size, {}}));
    EXPECT_TRUE(TestSupport::namesIn(trash.files).empty());
}

// A failure's text is the Trash's own, whatever it names: no number in a path reads as a refused automation.
TEST(FreedesktopTrashTest, AHomeTrashThatIsNoFolderIsLeftAloneInTheTrashsOwnText) {
    TempDir dir;
    const std::filesystem::path home = dir / "home-1743";
    TestSupport::writeFile(home / ".local/share/Trash", "not a folder");
    FreedesktopTrash trash(home);
    // Measuring treats the misplaced file as an empty Trash, while emptying reports it as left
    // alone, and neither throws.
    EXPECT_EQ(trash.trashSize(), 0);
    const auto emptied = trash.emptyTrash();
    ASSERT_EQ(emptied.leftAlone.size(), 1u);
    EXPECT_NE(emptied.leftAlone.front().find("home-1743"), std::string::npos) << emptied.leftAlone.front();
    // The file in the Trash's place must keep its content.
    EXPECT_EQ(TestSupport::readFile(home / ".local/share/Trash"), "not a folder");
}
