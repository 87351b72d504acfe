#include "Wrenbase/Scan/LinkTable.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace Wrenbase;

TEST(LinkTable, PathsJoinFolderAndName) {
    LinkTable table;
    table.add({1, 10}, 4096, "/a/b", "x", 0, 2);
    table.add({1, 11}, 4096, "/a/b", "y", 0, 2);
    table.add({1, 12}, 4096, "/", "top", 0, 0);
    table.add({1, 13}, 4096, "/a/file", nullptr, 0, -1);
    std::vector<std::string> paths;
    for (const auto& link : table.links()) {
        paths.push_back(table.path(link));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/b/x", "/a/b/y", "/top", "/a/file"}));
    EXPECT_EQ(table.folder(table.links()[1]), "/a/b");
    // Two links of one folder share its stored path.
    EXPECT_EQ(table.links()[0].folder, table.links()[1].folder);
}

// Whichever task met which link, each file counts once, at its smallest path, the first root on a tie.
TEST(LinkTable, EachFileCountsOnceAtItsSmallestPath) {
    LinkTable first;
    LinkTable second;
    LinkTable third;
    first.add({1, 100}, 8192, "/r/b", "one", 0, 1);
    second.add({1, 100}, 8192, "/r/a", "one", 0, 1);
    // A folder whose name sorts before "a/…" as a whole path though "a" is its prefix: "/r/a-x" < "/r/a/".
    second.add({1, 200}, 4096, "/r/a", "two", 0, 1);
    third.add({1, 200}, 4096, "/r/a-x", "two", 0, 1);
    // The same link under two nested roots: the first root counts it.
    first.add({1, 300}, 4096, "/r/c", "three", 1, 0);
    third.add({1, 300}, 4096, "/r/c", "three", 0, 1);
    // The same inode on another device is another file.
    third.add({2, 100}, 512, "/s", "four", 2, 0);

    std::mutex lock;
    using Seen = std::vector<std::pair<std::string, std::uint32_t>>;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Seen> counted;
    LinkTable::countOnce(
        {&first, &second, &third},
        [&](const LinkTable& table, const LinkTable::Link& link) {
            std::lock_guard guard(lock);
            counted[{link.id.device, link.id.inode}].emplace_back(table.path(link), link.root);
        },
        {});
    auto of = [&](std::uint64_t device, std::uint64_t inode) {
        return counted[std::make_pair(device, inode)];
    };
    ASSERT_EQ(counted.size(), 4u);
    EXPECT_EQ(of(1, 100), (Seen{{"/r/a/one", 0}}));
    EXPECT_EQ(of(1, 200), (Seen{{"/r/a-x/two", 0}}));
    EXPECT_EQ(of(1, 300), (Seen{{"/r/c/three", 0}}));
    EXPECT_EQ(of(2, 100), (Seen{{"/s/four", 2}}));
}

// Enough links that the parts are resolved on the pool's threads: still once per file, at its smallest path.
TEST(LinkTable, ManyLinksCountOnceEach) {
    constexpr std::uint64_t files = 40000;
    LinkTable first;
    LinkTable second;
    for (std::uint64_t inode = 1; inode <= files; ++inode) {
        first.add({1, inode}, 4096, "/r/b", "x", 0, 1);
        second.add({1, inode}, 4096, "/r/a", "x", 0, 1);
    }
    std::mutex lock;
    std::map<std::uint64_t, std::vector<std::string>> counted;
    LinkTable::countOnce({&first, &second},
                         [&](const LinkTable& table, const LinkTable::Link& link) {
                             std::lock_guard guard(lock);
                             counted[link.id.inode].push_back(table.path(link));
                         },
                         {});
    ASSERT_EQ(counted.size(), files);
    for (const auto& [inode, paths] : counted) {
        ASSERT_EQ(paths, std::vector<std::string>{"/r/a/x"}) << inode;
    }
}
