// One demo home: whatever a page names (a cleanup candidate, an app's leftover, a duplicate copy, a category
// of the overview, an attachment, a virtual machine's disk) has the size the Folders page measures for it, or
// fits in the folder that holds it, read the way the pages read them: the demo engine's answers and the
// folder map over the demo's folder source.
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Services/FolderMap.h"

#include "DemoTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using namespace Spacewren;
using TestSupport::valueOf;
using TestSupport::waitUntil;
using Wrenbase::Category;
using Wrenbase::ScanEvent;

namespace {

const std::filesystem::path& home = TestSupport::demoHome;

struct DemoPages {
    TestSupport::DemoFixture demo;
    std::shared_ptr<DemoFolderSource> source = std::make_shared<DemoFolderSource>(home, 0.01);
    FolderMap map{home, source, std::nullopt, DemoFolderSource::demoBaseline(home)};

    DemoPages() { map.setShown(true); }

    Wrenbase::ScanSnapshot scan() {
        std::unique_ptr<ScanStream> stream = demo.engine.scan();
        std::optional<Wrenbase::ScanSnapshot> snapshot;
        QObject::connect(stream.get(), &ScanStream::eventArrived, [&](const ScanEvent& event) {
            if (const auto* finished = std::get_if<ScanEvent::Finished>(&event.value)) {
                snapshot = finished->snapshot;
            }
        });
        EXPECT_TRUE(waitUntil([&] { return snapshot.has_value(); }));
        return snapshot.value_or(Wrenbase::ScanSnapshot{});
    }

    // The entry of `url` as the Folders page lists it in its folder, once the folder map has measured it;
    // absent when the folder does not list it.
    std::optional<Wrenbase::FolderEntry> listed(const std::filesystem::path& url) {
        const std::filesystem::path folder = url.parent_path();
        map.setCurrent(folder);
        map.openFolder(folder);
        std::optional<Wrenbase::FolderEntry> found;
        EXPECT_TRUE(waitUntil([&] {
            const auto children = map.sortedChildren(folder);
            if (!children) {
                return false;
            }
            auto entry = std::find_if(children->begin(), children->end(),
                                      [&](const Wrenbase::FolderEntry& child) { return child.url == url; });
            if (entry == children->end()) {
                return true;
            }
            found = *entry;
            return map.sizeOf(*entry).has_value();
        })) << url;
        return found;
    }

    std::optional<std::int64_t> shownByFolders(const std::filesystem::path& url) {
        const auto entry = listed(url);
        return entry ? map.sizeOf(*entry) : std::nullopt;
    }

    // What the Folders page gives a folder: its size in its parent's listing, the total for the home folder.
    std::optional<std::int64_t> folderSize(const std::filesystem::path& folder) {
        if (folder != home) {
            return shownByFolders(folder);
        }
        map.setCurrent(home);
        map.openFolder(home);
        EXPECT_TRUE(waitUntil([&] { return map.totalOf(home).has_value(); }));
        return map.totalOf(home);
    }

    // The deepest folder above `url` that the Folders page lists; the home folder when it lists none.
    std::filesystem::path deepestListedFolder(const std::filesystem::path& url) {
        std::filesystem::path folder = home;
        for (const auto& part : url.parent_path().lexically_relative(home)) {
            const auto entry = listed(folder / part);
            if (!entry || !entry->isFolder) {
                break;
            }
            folder /= part;
        }
        return folder;
    }

    // The bytes of a folder that its listed children leave for what it holds beside them.
    std::int64_t besideTheListed(const std::filesystem::path& folder) {
        map.setCurrent(folder);
        map.openFolder(folder);
        std::int64_t children = 0;
        EXPECT_TRUE(waitUntil([&] {
            const auto listing = map.sortedChildren(folder);
            if (!listing) {
                return false;
            }
            children = 0;
            for (const Wrenbase::FolderEntry& child : *listing) {
                const auto size = map.sizeOf(child);
                if (!size) {
                    return false;
                }
                children += *size;
            }
            return true;
        })) << folder;
        return folderSize(folder).value_or(0) - children;
    }
};

struct Named {
    std::string page;
    std::filesystem::path url;
    std::int64_t bytes;
};

// The cleanup candidates of a scan, every app's leftovers and the duplicate copies.
std::vector<Named> cleaningItems(DemoPages& pages) {
    std::vector<Named> named;
    for (const auto& candidate : pages.scan().candidates) {
        named.push_back({"scan", candidate.url, candidate.bytes});
    }
    for (const auto& app : valueOf(pages.demo.engine.installedApps())) {
        for (const auto& candidate : valueOf(pages.demo.engine.uninstallCandidates(app))) {
            named.push_back({"uninstaller, " + app.name, candidate.url, candidate.bytes});
        }
    }
    for (const auto& group : valueOf(pages.demo.engine.findDuplicates())) {
        for (const auto& file : group.files) {
            named.push_back({"duplicates", file.url, file.reclaimable});
        }
    }
    return named;
}

// What the tool pages name with a path: device backups, iCloud Drive files and attachments (iCloud &
// backups), virtual-machine disks and the system data report's virtual machines (System data).
std::vector<Named> toolItems(DemoPages& pages) {
    DemoEngine& engine = pages.demo.engine;
    std::vector<Named> named;
    for (const auto& backup : valueOf(engine.deviceBackups())) {
        named.push_back({"device backups, " + backup.deviceName, backup.url, backup.bytes});
    }
    for (const auto& file : valueOf(engine.iCloudDownloads())) {
        named.push_back({"iCloud Drive", file.url, file.bytes});
    }
    for (const auto& file : valueOf(engine.mailAttachments())) {
        named.push_back({"attachments", file.url, file.bytes});
    }
    for (const auto& disk : valueOf(engine.vmDisks())) {
        named.push_back({"virtual-machine disks, " + disk.name, disk.url, disk.allocatedBytes});
    }
    for (const auto& machine : valueOf(engine.systemDataReport()).virtualMachines) {
        named.push_back({"system data, " + machine.name, machine.url, machine.bytes});
    }
    return named;
}

bool inHomeFolder(const Named& item) {
    return item.url.native().starts_with(home.native() + "/");
}

// The device backups (114.5 GB), iCloud Drive files and Messages attachments would not fit in the disk's used
// space beside the categories' figures, so the Folders page does not list their folders.
bool leftOutOfTheFolders(const Named& item) {
    for (const char* folder :
         {"Library/Application Support/MobileSync/", "Library/Mobile Documents/", "Library/Messages/"}) {
        if (item.url.native().starts_with((home / folder).native())) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(DemoHome, EveryPageGivesWhatItNamesTheSizeFoldersShows) {
    DemoPages pages;
    const std::vector<Named> named = cleaningItems(pages);

    int inHome = 0;
    for (const Named& item : named) {
        if (!inHomeFolder(item)) {
            continue; // the apps themselves and the shared temporary folders lie outside the home folder
        }
        ++inHome;
        EXPECT_EQ(pages.shownByFolders(item.url), item.bytes) << item.page << ": " << item.url;
    }
    EXPECT_EQ(inHome, 16 + 5 * 4 + 10);

    // The fault this guards against: the Uninstaller's Spotify cache as a small fixed share.
    const auto apps = valueOf(pages.demo.engine.installedApps());
    const auto spotify =
        std::find_if(apps.begin(), apps.end(), [](const auto& a) { return a.name == "Spotify"; });
    ASSERT_NE(spotify, apps.end());
    EXPECT_EQ(valueOf(pages.demo.engine.uninstallCandidates(*spotify)).at(2).bytes, 12'400'000'000);
}

// A tool's item the Folders page lists has the size it shows there; any other lies inside the deepest folder
// the page lists above it and, with the other items there, fits in what that folder's listed children leave.
TEST(DemoHome, EveryToolItemFitsTheFolderThatHoldsIt) {
    DemoPages pages;
    std::map<std::filesystem::path, std::int64_t> unlistedIn;
    int inHome = 0;
    for (const Named& item : toolItems(pages)) {
        if (!inHomeFolder(item) || leftOutOfTheFolders(item)) {
            continue;
        }
        ++inHome;
        if (const auto shown = pages.shownByFolders(item.url)) {
            EXPECT_EQ(*shown, item.bytes) << item.page << ": " << item.url;
            continue;
        }
        const std::filesystem::path folder = pages.deepestListedFolder(item.url);
        EXPECT_LE(item.bytes, pages.folderSize(folder).value_or(0))
            << item.page << ": " << item.url << " in " << folder;
        unlistedIn[folder] += item.bytes;
    }
    EXPECT_EQ(inHome, 1 + 2 + 1);
    for (const auto& [folder, bytes] : unlistedIn) {
        // The home folder lists its nine folders and nothing beside them, so it has no room to count.
        if (folder != home) {
            EXPECT_LE(bytes, pages.besideTheListed(folder)) << folder;
        }
    }

    // The fault this guards against: a Docker disk of 14.3 GB in Containers of 1.1 GB.
    EXPECT_GE(pages.shownByFolders(home / "Library/Containers"), 14'300'000'000);
}

// The home holds no more than the disk's used space leaves beside the apps, which lie outside it.
TEST(DemoHome, TheHomeFitsInTheUsedSpace) {
    DemoPages pages;
    const Wrenbase::ScanSnapshot scan = pages.scan();
    const std::int64_t used = scan.volume.totalBytes - scan.volume.availableBytes;
    EXPECT_LE(pages.folderSize(home).value_or(0), used - scan.categories.at(Category::apps));
}

// Two pages that name the same file or folder give it one size.
TEST(DemoHome, WhatTwoPagesNameHasOneSize) {
    DemoPages pages;
    std::vector<Named> named = cleaningItems(pages);
    for (Named& item : toolItems(pages)) {
        named.push_back(std::move(item));
    }
    std::map<std::filesystem::path, const Named*> first;
    int shared = 0;
    for (const Named& item : named) {
        const auto [seen, added] = first.emplace(item.url, &item);
        if (!added && seen->second->page != item.page) {
            ++shared;
            EXPECT_EQ(item.bytes, seen->second->bytes)
                << item.url << ": " << item.page << " and " << seen->second->page;
        }
    }
    EXPECT_GT(shared, 0); // Spotify's and Figma's caches, named by the scan and by the Uninstaller
}

TEST(DemoHome, TheOverviewsCategoriesAreTheFoldersTheyStandFor) {
    DemoPages pages;
    const auto categories = pages.scan().categories;
    EXPECT_EQ(pages.shownByFolders(home / "Library/Caches"), categories.at(Category::caches));
    EXPECT_EQ(pages.shownByFolders(home / "Pictures"), categories.at(Category::photos));
    EXPECT_EQ(pages.shownByFolders(home / "Movies"), categories.at(Category::movies));
    EXPECT_EQ(pages.shownByFolders(home / "Music"), categories.at(Category::music));
    std::int64_t documents = 0;
    for (const char* folder : {"Documents", "Downloads", "Desktop"}) {
        documents += pages.shownByFolders(home / folder).value_or(0);
    }
    EXPECT_EQ(documents, categories.at(Category::documents));
}

TEST(DemoHome, FoldersShowsTheFourGrowthFigures) {
    DemoPages pages;
    struct Case {
        const char* folder;
        std::int64_t growth;
    };
    for (const Case& c :
         {Case{"Movies", 6'300'000'000}, Case{"Library", 1'900'000'000},
          Case{"Library/Caches", 4'800'000'000}, Case{"Library/Caches/com.spotify.client", 4'700'000'000}}) {
        const auto entry = pages.listed(home / c.folder);
        ASSERT_TRUE(entry) << c.folder;
        EXPECT_EQ(pages.map.growth(*entry), c.growth) << c.folder;
    }
    // No other folder has grown.
    for (const char* folder : {"Pictures", "Documents", "Library/Developer", "Library/Caches/Google"}) {
        const auto entry = pages.listed(home / folder);
        ASSERT_TRUE(entry) << folder;
        EXPECT_EQ(pages.map.growth(*entry), std::nullopt) << folder;
    }
}
