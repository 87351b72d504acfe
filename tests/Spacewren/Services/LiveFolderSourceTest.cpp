/*
 * Builds small trees in a temporary folder and checks what a LiveFolderSource reports about them.
 * listFolder gives the direct entries of one folder, or nullopt where there is no folder to list;
 * measureChildren gives a map from native path to bytes for a root and folders below it. Expected
 * sizes come from TestSupport::allocated or a separate FileScanner on the same path, so no test
 * depends on the block size of the disk.
 */
#include "Spacewren/Services/LiveFolderSource.h"

#include "Support/TempDir.h"
#include "Wrenbase/Scan/FileScanner.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Spacewren::FolderSizes;
using Spacewren::LiveFolderSource;
using TestSupport::TempDir;

TEST(LiveFolderSource, ListsReadableFoldersSortedAndNothingForOthers) {
    TempDir dir;
    LiveFolderSource source;
    fs::create_directory(dir / "empty");
    TestSupport::writeFileOfSize(dir / "full" / "b.bin", 10000);
    TestSupport::writeFile(dir / "full" / "a.txt", "a");
    TestSupport::writeFile(dir / "full" / "Tool.app" / "Contents" / "x", "x");
    fs::create_directory(dir / "full" / "sub");

    // An empty folder gives a list with nothing in it, not nullopt, so a caller can tell it from a
    // path that can't be listed.
    EXPECT_EQ(source.listFolder(dir / "empty"), std::vector<Wrenbase::FolderEntry>{});
    EXPECT_EQ(source.listFolder(dir / "missing"), std::nullopt);
    EXPECT_EQ(source.listFolder(dir / "full" / "a.txt"), std::nullopt);

    auto listed = source.listFolder(dir / "full");
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const auto& entry : *listed) {
        names.push_back(entry.name);
    }
    // Capitals sort before small letters, so Tool.app precedes a.txt; the indexes below rely on
    // this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Tool.app", "a.txt", "b.bin", "sub"}));
    EXPECT_FALSE((*listed)[0].bytes) << "a package has no size of its own";
    EXPECT_EQ((*listed)[2].bytes, TestSupport::allocated(dir / "full" / "b.bin"));
    EXPECT_FALSE((*listed)[3].bytes);
}

TEST(LiveFolderSource, MeasuresThreeLevelsDeepAndTakesKnownSizesAsGiven) {
    TempDir dir;
    LiveFolderSource source;
    const fs::path root = dir / "root";
    TestSupport::writeFileOfSize(root / "a" / "b" / "c" / "d" / "deep.bin", 20000);
    TestSupport::writeFileOfSize(root / "known" / "inside.bin", 30000);

    FolderSizes sizes = source.measureChildren(root, {{(root / "known").native(), 123'456'789}});
    EXPECT_TRUE(sizes.contains(root.native()));
    EXPECT_TRUE(sizes.contains((root / "a").native()));
    EXPECT_TRUE(sizes.contains((root / "a" / "b" / "c").native()));
    // From root, a is level one, b two, c three and d four, so d gets no entry, yet c's total
    // still includes deep.bin.
    EXPECT_FALSE(sizes.contains((root / "a" / "b" / "c" / "d").native())) << "four levels down";
    EXPECT_EQ(sizes.at((root / "a" / "b" / "c").native()),
              Wrenbase::FileScanner{}.size(root / "a" / "b" / "c"));
    EXPECT_FALSE(sizes.contains((root / "known").native())) << "not walked again";
    // The root counts the known size in place of the folder's contents (and its own folder entries).
    const std::int64_t counted = sizes.at((root / "a").native()) + 123'456'789;
    EXPECT_GE(sizes.at(root.native()), counted);
    // inside.bin is 30000 bytes long, so walking known on top of its given size would push the
    // root past this bound.
    EXPECT_LT(sizes.at(root.native()), counted + 30000);

    // A package is measured like a folder.
    TestSupport::writeFileOfSize(dir / "Tool.app" / "Contents" / "bin", 40000);
    EXPECT_EQ(source.measureChildren(dir / "Tool.app", {}).at((dir / "Tool.app").native()),
              Wrenbase::FileScanner{}.size(dir / "Tool.app"));
}

TEST(LiveFolderSource, AFailedOrStoppedPassGivesNothing) {
    TempDir dir;
    LiveFolderSource source;
    TestSupport::writeFileOfSize(dir / "root" / "sub" / "f", 5000);
    EXPECT_TRUE(source.measureChildren(dir / "missing", {}).empty());

    std::stop_source stop;
    stop.request_stop();
    // The token is stopped before the call, so even a readable root gives an empty map, not
    // partial sizes.
    EXPECT_TRUE(source.measureChildren(dir / "root", {}, stop.get_token()).empty());
}

} // namespace
