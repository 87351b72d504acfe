/*
 * Covers a log of trashed items that lies in the same folder as the deletion log. Records are
 * appended as lines, read back as a map keyed by trash path, and started afresh in a new file once
 * the old one passes a size limit. The last test covers the identity check that tells a renamed
 * item from a new one of the same name.
 */
#include "Wrenbase/Removal/TrashedItems.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

TEST(TrashedItems, TheNewestRecordOfAPathCountsAndDamagedLinesAreSkipped) {
    TempDir dir;
    const DeletionLog log(dir / "app/deletions.log");
    const TrashedItems records = TrashedItems::beside(log);
    EXPECT_EQ(records.fileURL, dir / "app/trashed-items.log");
    EXPECT_TRUE(records.byTrashPath().empty()) << "no file yet";

    // Tab and newline also separate fields and lines in the file, and \xFF is not valid UTF-8, so
    // this path must come back byte for byte.
    const TrashedItem first{"/t/files/a\tb\n\xFF", 1, 2, 0100000, 123};
    const TrashedItem second{"/t/files/a\tb\n\xFF", 1, 3, 0040000, std::nullopt};
    const TrashedItem other{"/t/files/c", 4, 5, 0120000, -7};
    records.append(first);
    records.append(other);
    records.append(second);
    {
        // Most of these lines name the path of `other`, so accepting one would replace that
        // record; the line with an empty path would add a third key. The last has no newline, as
        // after an interrupted write.
        std::ofstream damaged(records.fileURL, std::ios::app);
        damaged
            << "no "
               "fields\n/t/files/c\tx\t5\t1\t-\n/t/files/c\t1\t2\t0\t-\n\t1\t2\t3\t-\n/t/files/c\t9\t9\t9\t-";
    }
    const auto read = records.byTrashPath();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at(first.trashPath), second);
    EXPECT_EQ(read.at(other.trashPath), other) << "a line cut short is no record";
}

TEST(TrashedItems, RotationKeepsTheOlderGenerationReadable) {
    TempDir dir;
    const TrashedItems records{dir / "trashed-items.log"};
    const TrashedItem old{"/t/files/old", 1, 2, 0100000, std::nullopt};
    records.append(old);
    ::truncate(records.fileURL.c_str(), TrashedItems::rotationSize + 1);
    // The file is now one byte over the limit, so this append starts a new one; its size below 100
    // bytes shows that nothing was carried over.
    const TrashedItem fresh{"/t/files/new", 1, 3, 0100000, std::nullopt};
    records.append(fresh);
    EXPECT_TRUE(fs::exists(records.olderGenerationURL()));
    EXPECT_LT(fs::file_size(records.fileURL), 100u);
    EXPECT_EQ(records.byTrashPath().at("/t/files/new"), fresh);
}

TEST(TrashedItem, AnItemIsTheSameOnlyWhileItIsTheSameFile) {
    TempDir dir;
    writeFile(dir / "a", "a");
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The name is looked up in the open folder, while the last argument is only recorded and need
    // not exist.
    const auto before = TrashedItem::examine(folder, "a", "/t/files/a");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->kind, unsigned(S_IFREG));
    fs::rename(dir / "a", dir / "b");
    EXPECT_TRUE(before->isSameItem(*TrashedItem::examine(folder, "b", {}))) << "a rename keeps it";
    // "b" still holds the first file's inode, so the new "a" cannot be given the same number.
    writeFile(dir / "a", "a");
    EXPECT_FALSE(before->isSameItem(*TrashedItem::examine(folder, "a", {}))) << "another file, same name";
    EXPECT_FALSE(TrashedItem::examine(folder, "missing", {}));
    ::close(folder);
}
