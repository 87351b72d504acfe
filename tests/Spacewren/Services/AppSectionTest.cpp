/*
 * Pins the lookup tables that describe the application's pages: raw names, texts, icons, accent
 * colours, cleanup kinds, and the pages each edition offers. The tests call free functions and
 * share no state of their own. The order of allAppSections ties several of them together, because
 * accents are matched to it by position and the direct edition must offer the same pages in the
 * same order. Kinds and categories are then checked for leading to fitting pages.
 */
#include "Spacewren/Services/AppSection.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Spacewren;
using testing::ElementsAre;
using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::Distribution;

TEST(AppSection, RawValuesRoundTripAndLetterCaseCounts) {
    ASSERT_EQ(allAppSections.size(), 16u);
    EXPECT_EQ(allAppSections.front(), AppSection::overview);
    EXPECT_EQ(allAppSections.back(), AppSection::settings);
    for (AppSection section : allAppSections) {
        // Two sections with the same raw value would fail here, because the lookup could return
        // just one of them for that text.
        EXPECT_EQ(appSectionFromRaw(toRaw(section)), section);
        EXPECT_FALSE(title(section).isEmpty());
        EXPECT_FALSE(subtitle(section).isEmpty());
        EXPECT_FALSE(icon(section).empty());
    }
    EXPECT_EQ(appSectionFromRaw("largeFiles"), AppSection::largeFiles);
    // Unknown or differently cased text gives an absent result rather than a default page, so
    // callers have to handle nullopt.
    EXPECT_EQ(appSectionFromRaw("largefiles"), std::nullopt);
    EXPECT_EQ(appSectionFromRaw(""), std::nullopt);
}

TEST(AppSection, TitlesSymbolsAndSubtitles) {
    EXPECT_EQ(title(AppSection::cloud), "iCloud & backups");
    EXPECT_EQ(title(AppSection::largeFiles), "Large files");
    EXPECT_EQ(icon(AppSection::largeFiles), "doc.text.magnifyingglass");
    EXPECT_EQ(icon(AppSection::history), "clock.arrow.circlepath");
    EXPECT_EQ(subtitle(AppSection::trash),
              "Files you threw away keep using space until the Trash is emptied.");
}

TEST(AppSection, AccentsByPosition) {
    // Colours pair with sections by index. Entry 0 belongs to overview and entry 12 repeats its
    // 0x4F8FE8, so a section inserted midway needs its colour at the same index.
    const std::vector<std::uint32_t> hexes = {0x4F8FE8, 0xE9C941, 0xF0883E, 0xE5484D, 0x9B6BF2, 0xB48CF0,
                                              0x4FB0E8, 0x33D6E0, 0x5BDB75, 0x5AC8FA, 0x8EA8FF, 0xA0A6AD,
                                              0x4F8FE8, 0xE13CA1, 0xA9AFB9, 0xA9AFB9};
    // This has to be fatal, since the loop would otherwise index past the end of hexes.
    ASSERT_EQ(allAppSections.size(), hexes.size());
    for (std::size_t i = 0; i < allAppSections.size(); ++i) {
        EXPECT_EQ(sectionHex(allAppSections[i]), hexes[i]) << toRaw(allAppSections[i]);
    }
    EXPECT_EQ(sectionHex(AppSection::uninstaller), sectionHex(AppSection::overview));
}

TEST(AppSection, KindsFollowTheSectionOfEachKind) {
    EXPECT_THAT(kinds(AppSection::junk),
                ElementsAre(CleanupKind::appCaches, CleanupKind::logs, CleanupKind::tempFiles));
    EXPECT_THAT(kinds(AppSection::developer), ElementsAre(CleanupKind::developerJunk, CleanupKind::aiModels));
    EXPECT_THAT(kinds(AppSection::cloud), ElementsAre(CleanupKind::deviceBackup));
    // The trash kind leads to the trash page, yet that page lists no kinds. The link runs one way,
    // which is why the loop below leaves this kind out.
    EXPECT_EQ(section(CleanupKind::trash), AppSection::trash);
    for (AppSection empty : {AppSection::trash, AppSection::overview, AppSection::settings,
                             AppSection::folders, AppSection::simulators, AppSection::history}) {
        EXPECT_TRUE(kinds(empty).empty()) << toRaw(empty);
    }
    for (CleanupKind kind : Wrenbase::allCleanupKinds) {
        if (kind != CleanupKind::trash) {
            EXPECT_TRUE(kinds(section(kind)).contains(kind)) << Wrenbase::toRaw(kind);
        }
    }
}

TEST(AppSection, SectionsOfEachEdition) {
    auto direct = sections(Distribution::direct);
    // The four-iterator form compares lengths too, so a missing or extra page fails as well as a
    // different order.
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), allAppSections.begin(), allAppSections.end()));
    EXPECT_THAT(sections(Distribution::appStore),
                ElementsAre(AppSection::overview, AppSection::autopilot, AppSection::junk, AppSection::trash,
                            AppSection::largeFiles, AppSection::duplicates, AppSection::folders,
                            AppSection::installers, AppSection::developer, AppSection::history,
                            AppSection::settings));
}

TEST(AppSection, SectionOfEachCategory) {
    // An absent value means the edition has no page for the category: apps leads to uninstaller in
    // the direct edition and nowhere in the App Store one.
    struct Case {
        Category category;
        std::optional<AppSection> direct;
        std::optional<AppSection> appStore;
    };
    const Case cases[] = {
        {Category::apps, AppSection::uninstaller, std::nullopt},
        {Category::developer, AppSection::developer, AppSection::developer},
        {Category::photos, AppSection::largeFiles, AppSection::largeFiles},
        {Category::movies, AppSection::largeFiles, AppSection::largeFiles},
        {Category::documents, AppSection::largeFiles, AppSection::largeFiles},
        {Category::music, AppSection::largeFiles, AppSection::largeFiles},
        {Category::systemData, AppSection::systemData, std::nullopt},
        {Category::caches, AppSection::junk, AppSection::junk},
        {Category::trash, AppSection::trash, AppSection::trash},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(forCategory(c.category, Distribution::direct), c.direct) << Wrenbase::toRaw(c.category);
        EXPECT_EQ(forCategory(c.category, Distribution::appStore), c.appStore) << Wrenbase::toRaw(c.category);
    }
    // Never a page the edition does not offer.
    for (Distribution distribution : {Distribution::direct, Distribution::appStore}) {
        auto offered = sections(distribution);
        for (Category category : Wrenbase::allCategories) {
            if (auto section = forCategory(category, distribution)) {
                EXPECT_NE(std::find(offered.begin(), offered.end(), *section), offered.end());
            }
        }
    }
}
