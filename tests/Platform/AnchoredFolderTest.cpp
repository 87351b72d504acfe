/*
 * Checks that a folder below a root opens only through real folders, and that deleting or trashing
 * through the open descriptor keeps to that folder after its path has come to lead elsewhere. The
 * first test runs a table of root and folder pairs; the second reads entry identities, swaps the
 * path, then removes entries with wrong and with right identities.
 */
#include "Platform/AnchoredFolder.h"
#include "Platform/PermanentDelete.h"
#include "Platform/Trash.h"
#include "Support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

TEST(AnchoredFolder, OpensOnlyThroughRealFoldersBelowTheRoot) {
    TempDir dir;
    fs::path root = dir / "root";
    fs::create_directories(root / "a/b");
    fs::create_directories(dir / "elsewhere/b");
    fs::create_directory_symlink(dir / "elsewhere", root / "linked");
    fs::create_directory_symlink(root, dir / "rootLink");
    writeFile(root / "a/file", "x");

    struct Case {
        fs::path root;
        fs::path folder;
        bool opens;
        std::size_t chain;
    };
    // `chain` counts the folders from the root to the opened one, both included: root, a and b
    // give 3, the root alone 1. The path a/./b/../b counts as a/b.
    const Case cases[] = {
        {root, root / "a/b", true, 3},
        {root, root, true, 1},
        {root, root / "a/./b/../b", true, 3},
        {dir / "rootLink", dir / "rootLink/a", true, 2}, // the root itself is trusted as it is
        {root, root / "linked/b", false, 0},
        {root, root / "a/file", false, 0},
        {root, root / "a/missing", false, 0},
        {root, dir / "elsewhere/b", false, 0},
        {root / "a", root, false, 0},
    };
    for (const Case& c : cases) {
        auto opened = Platform::openAnchored(c.root, c.folder);
        EXPECT_EQ(opened.has_value(), c.opens) << c.folder;
        if (opened) {
            EXPECT_EQ(opened->chain.size(), c.chain) << c.folder;
            EXPECT_EQ(opened->chain.back(), Platform::identityOf(opened->folder.get())) << c.folder;
        }
    }
}

TEST(AnchoredFolder, RemovalsRelativeToTheFolderIgnoreASwappedPath) {
    TempDir dir;
    fs::path home = dir / "home";
    fs::path real = home / "real";
    fs::path decoy = home / "decoy";
    for (const char* name : {"file", "folder/inner"}) {
        writeFile(real / name, "real");
        writeFile(decoy / name, "decoy");
    }
    auto folder = Platform::openAnchored(home, real);
    ASSERT_TRUE(folder);
    // Both identities are read before the swap; the calls below take them as the entry they are
    // expected to find.
    auto file = Platform::entryIdentity(folder->folder.get(), "file");
    auto inner = Platform::entryIdentity(folder->folder.get(), "folder");
    ASSERT_TRUE(file && inner);
    // The real folder moves away and a link to the decoy takes its name.
    fs::rename(real, home / "moved");
    // From here on real/file leads to the decoy's file, so a call that went by path would hit the
    // decoy.
    fs::create_directory_symlink(decoy, real);

    // An entry that is not the expected one stays.
    try {
        // `*inner` identifies the folder, not "file", so the mismatch must end in ESTALE with
        // nothing deleted.
        Platform::deletePermanentlyAt(folder->folder.get(), "file", real / "file", *inner);
        ADD_FAILURE() << "deleted a changed entry";
    } catch (const Platform::DeleteError& error) {
        EXPECT_EQ(error.code(), ESTALE);
    }
    EXPECT_THROW(Platform::moveToTrashAt(folder->folder.get(), "folder", real / "folder", home, *file),
                 Platform::TrashMoveError);

    Platform::deletePermanentlyAt(folder->folder.get(), "file", real / "file", *file);
    fs::path trashed = Platform::moveToTrashAt(folder->folder.get(), "folder", real / "folder", home, *inner);
    EXPECT_FALSE(fs::exists(home / "moved/file"));
    EXPECT_FALSE(fs::exists(home / "moved/folder"));
    EXPECT_EQ(readFile(trashed / "inner"), "real");
    // The Trash records where the folder really is.
    auto info = Platform::readTrashInfo(trashed);
    ASSERT_TRUE(info);
    // The call was given home/real/folder, but the entry lay in home/moved when it was trashed.
    EXPECT_EQ(info->originalPath, fs::canonical(home / "moved") / "folder");
    EXPECT_EQ(readFile(decoy / "file"), "decoy");
    EXPECT_EQ(readFile(decoy / "folder/inner"), "decoy");
}

} // namespace
