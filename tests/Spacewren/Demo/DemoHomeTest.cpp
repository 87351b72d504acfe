// One demo home: whatever a page names (a cleanup candidate, an app's leftover, a duplicate copy, a category
// of the overview) has the size the Folders page measures for it, read the way the pages read them: the demo
// engine's answers and the folder map over the demo's folder source.
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Services/FolderMap.h"

#include "DemoTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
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
};

struct Named {
    std::string page;
    std::filesystem::path url;
    std::int64_t bytes;
};

} // namespace

TEST(DemoHome, EveryPageGivesWhatItNamesTheSizeFoldersShows) {
    DemoPages pages;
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

    int inHome = 0;
    for (const Named& item : named) {
        if (!item.url.native().starts_with(home.native() + "/")) {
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
