/*
 * Checks how the suggestion engine turns a scan snapshot into a single recommendation: a kind, a
 * byte count, a sentence and an optional button title. The tests mostly run tables of small cases,
 * built by one helper that turns a trash size, a list of items and a set of unreadable categories
 * into a snapshot. Trash is supplied as a category size, while the other eligible kinds are
 * supplied as candidates, so both inputs matter to the result. The remaining tests cover the
 * fallback sentences, the summing of candidate sizes and the names of unreadable categories.
 */
#include "Wrenbase/Rules/SuggestionEngine.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Wrenbase;

namespace {

// Shared by the tests whose expected sentences are spelled out, so those strings rely on its point
// as decimal separator and on its comma before the last "and" in a list.
const Locale english{"en_US", ".", 1};

// The tables fill this by position, so the order of the fields must stay kind, bytes, preselected.
struct Item {
    CleanupKind kind;
    std::int64_t bytes;
    bool preselected;
};

// An empty trash leaves the category out of the map altogether, whereas a trash of 0 stores an
// entry of zero. The two are different inputs, and the tables use both.
ScanSnapshot snapshot(std::optional<std::int64_t> trash, const std::vector<Item>& items,
                      std::set<Category> unreadable = {}) {
    ScanSnapshot result;
    if (trash) {
        result.categories[Category::trash] = *trash;
    }
    // Every snapshot built here carries 9 GB of documents. Cases that still expect the tidy
    // message thus show that a big category does not lead to a suggestion by itself.
    result.categories[Category::documents] = 9'000'000'000;
    // The counter gives each candidate its own path, so two items of equal kind and size remain
    // separate entries.
    int n = 0;
    for (const Item& item : items) {
        result.candidates.emplace_back("/nonexistent/item" + std::to_string(n++), item.bytes, item.kind,
                                       RebuildCost::automatic, std::nullopt, std::nullopt, item.preselected);
    }
    result.unreadable = std::move(unreadable);
    return result;
}

} // namespace

TEST(SuggestionEngine, ChoosesTheLargestWeightedAmount) {
    using K = CleanupKind;
    struct Case {
        const char* what;
        std::optional<std::int64_t> trash;
        std::vector<Item> items;
        K kind;
        std::int64_t bytes;
    };
    // Many rows sit on either side of a limit. A quarter above 2.5 GB of caches is 3.125 GB, so
    // leftovers of 3.0 GB lose and 3.2 GB win. Developer junk one byte short of 2 GB gives way to
    // 500 MB of installers, but is chosen at exactly 2 GB. Logs are added to caches and reported
    // under that kind: 600 MB + 500 MB = 1.1 GB. In the last row the trash is one byte short of 1
    // GB and the 50 GB items are of kinds that are not considered, which leaves the fallback of
    // appCaches with 0 bytes.
    const Case cases[] = {
        {"trash beats smaller caches",
         1'200'000'000,
         {{K::appCaches, 1'100'000'000, true}},
         K::trash,
         1'200'000'000},
        {"equal scores: the first option wins",
         1'000'000'000,
         {{K::appCaches, 1'000'000'000, true}},
         K::trash,
         1'000'000'000},
        {"leftovers less than a quarter larger lose to caches",
         std::nullopt,
         {{K::appCaches, 2'500'000'000, true}, {K::appLeftovers, 3'000'000'000, false}},
         K::appCaches,
         2'500'000'000},
        {"leftovers win with more than a quarter more",
         std::nullopt,
         {{K::appCaches, 2'500'000'000, true}, {K::appLeftovers, 3'200'000'000, false}},
         K::appLeftovers,
         3'200'000'000},
        {"logs count towards caches",
         std::nullopt,
         {{K::appCaches, 600'000'000, true}, {K::logs, 500'000'000, true}},
         K::appCaches,
         1'100'000'000},
        {"caches that are not preselected do not count",
         std::nullopt,
         {{K::appCaches, 5'000'000'000, false}, {K::installers, 500'000'000, false}},
         K::installers,
         500'000'000},
        {"installers count whether preselected or not",
         std::nullopt,
         {{K::installers, 300'000'000, false}, {K::installers, 300'000'000, true}},
         K::installers,
         600'000'000},
        {"developer junk below its threshold",
         std::nullopt,
         {{K::developerJunk, 1'999'999'999, true}, {K::installers, 500'000'000, false}},
         K::installers,
         500'000'000},
        {"developer junk at its threshold",
         std::nullopt,
         {{K::developerJunk, 2'000'000'000, true}},
         K::developerJunk,
         2'000'000'000},
        {"temporary files", std::nullopt, {{K::tempFiles, 1'000'000'000, true}}, K::tempFiles, 1'000'000'000},
        {"large files count without preselection",
         std::nullopt,
         {{K::largeFiles, 700'000'000, false}, {K::largeFiles, 800'000'000, false}},
         K::largeFiles,
         1'500'000'000},
        {"other kinds play no part",
         999'999'999,
         {{K::duplicates, 50'000'000'000, true}, {K::aiModels, 50'000'000'000, true}},
         K::appCaches,
         0},
    };
    // The EXPECT macros do not stop the test, so every row runs, and the streamed text tells which
    // one failed.
    for (const Case& c : cases) {
        Suggestion s = SuggestionEngine::suggest(snapshot(c.trash, c.items), Distribution::direct, english);
        EXPECT_EQ(s.kind, c.kind) << c.what;
        EXPECT_EQ(s.bytes, c.bytes) << c.what;
    }
}

TEST(SuggestionEngine, MessagesAndTitles) {
    using K = CleanupKind;
    struct Case {
        std::optional<std::int64_t> trash;
        std::vector<Item> items;
        Distribution distribution;
        std::string message;
        // Empty means the suggestion offers no action, as with the tidy message.
        std::optional<std::string> title;
    };
    // The first two rows differ only in distribution: the sentence stays the same while the title
    // changes from emptying the Trash to opening it. The large files row has three items, one of a
    // single byte and preselected, so the count is 3 while the total of 3,000,000,001 bytes still
    // reads 3.0 GB. The last row keeps caches one byte below 1 GB next to a trash entry of zero,
    // and neither is enough for a suggestion.
    const Case cases[] = {
        {1'200'000'000,
         {},
         Distribution::direct,
         "The Trash is holding 1.2 GB of things you've already deleted.",
         "Empty Trash"},
        {1'200'000'000,
         {},
         Distribution::appStore,
         "The Trash is holding 1.2 GB of things you've already deleted.",
         "Open Trash"},
        {std::nullopt,
         {{K::logs, 1'500'000'000, true}},
         Distribution::direct,
         "Caches are using 1.5 GB. Apps rebuild them when they need them.",
         "Clear caches"},
        {std::nullopt,
         {{K::tempFiles, 1'000'000'000, true}},
         Distribution::direct,
         "Temporary files are using 1.0 GB. Most tools recreate them.",
         "Review"},
        {std::nullopt,
         {{K::developerJunk, 46'800'000'000, true}},
         Distribution::direct,
         "Old build files are using 46.8 GB. Projects rebuild them on the next build.",
         "Review"},
        {std::nullopt,
         {{K::installers, 500'000'000, false}},
         Distribution::direct,
         "Installers you've already used take 500 MB.",
         "Remove installers"},
        {std::nullopt,
         {{K::appLeftovers, 1'000'000'000, false}},
         Distribution::direct,
         "Files left by apps you removed take 1.0 GB.",
         "Review"},
        {std::nullopt,
         {{K::largeFiles, 1'000'000'000, false},
          {K::largeFiles, 2'000'000'000, false},
          {K::largeFiles, 1, true}},
         Distribution::direct,
         "3 large files you haven't opened in a year take 3.0 GB.",
         "Review"},
        {std::nullopt, {}, Distribution::direct, "Your computer looks tidy.", std::nullopt},
        {0,
         {{K::appCaches, 999'999'999, true}},
         Distribution::appStore,
         "Your computer looks tidy.",
         std::nullopt},
    };
    for (const Case& c : cases) {
        Suggestion s = SuggestionEngine::suggest(snapshot(c.trash, c.items), c.distribution, english);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.actionTitle, c.title) << c.message;
    }
    // Sizes follow the given locale.
    Locale german{"de_DE", ",", 2};
    // The expected size comes from the formatter itself, so this checks that the locale is passed
    // on without fixing how a German size is written.
    EXPECT_EQ(SuggestionEngine::suggest(snapshot(46'800'000'000, {}), Distribution::direct, german).message,
              "The Trash is holding " + ByteFormat::format(46'800'000'000, german) +
                  " of things you've already deleted.");
}

// The card's headline counts what can go; its sentence says what caches take, the figure the category legend
// beside it shows.
TEST(SuggestionEngine, CachesSentenceTellsWhatCachesTake) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> category;
        std::int64_t preselected;
        std::string figure;
    };
    // The sentence shows the larger of the category size and the preselected sum: 46.0 over 45.6,
    // and 1.5 over 1.0. Without a category size the preselected sum stands alone.
    const Case cases[] = {
        {"the category holds more than can go", 46'000'000'000, 45'600'000'000, "46.0 GB"},
        {"no category size", std::nullopt, 45'600'000'000, "45.6 GB"},
        {"a category smaller than what can go", 1'000'000'000, 1'500'000'000, "1.5 GB"},
    };
    for (const Case& c : cases) {
        // The extra 900 MB is not preselected and must stay out of both figures. If it were
        // counted, the row without a category size would read 46.5 GB instead of 45.6 GB.
        ScanSnapshot s = snapshot(std::nullopt, {{CleanupKind::appCaches, c.preselected, true},
                                                 {CleanupKind::appCaches, 900'000'000, false}});
        if (c.category) {
            s.categories[Category::caches] = *c.category;
        }
        const Suggestion suggestion = SuggestionEngine::suggest(s, Distribution::direct, english);
        EXPECT_EQ(suggestion.kind, CleanupKind::appCaches) << c.what;
        EXPECT_EQ(suggestion.bytes, c.preselected) << c.what;
        EXPECT_EQ(suggestion.message,
                  "Caches are using " + c.figure + ". Apps rebuild them when they need them.")
            << c.what;
    }
}

TEST(SuggestionEngine, NothingEligible) {
    // A snapshot with no categories and no candidates must work too. Whole suggestions are
    // compared, so kind, bytes, message and the missing title are all checked at once.
    EXPECT_EQ(SuggestionEngine::suggest(ScanSnapshot{}, Distribution::direct, english),
              (Suggestion{CleanupKind::appCaches, 0, "Your computer looks tidy.", std::nullopt}));

    // Unreadable folders change only the sentence; kind, bytes and missing title match the tidy
    // result. The categories are passed in a std::set, so the order in which they are written here
    // has no effect on the message.
    EXPECT_EQ(
        SuggestionEngine::suggest(snapshot(std::nullopt, {}, {Category::photos, Category::documents}),
                                  Distribution::direct, english),
        (Suggestion{CleanupKind::appCaches, 0,
                    "Some folders could not be read (Documents and Photos). Grant Full Disk Access to get "
                    "the full picture.",
                    std::nullopt}));

    auto three = snapshot(std::nullopt, {}, {Category::photos, Category::movies, Category::documents});
    EXPECT_EQ(
        SuggestionEngine::suggest(three, Distribution::direct, english).message,
        "Some folders could not be read (Documents, Movies, and Photos). Grant Full Disk Access to get the "
        "full picture.");
    // The same three folders with a British locale lose the comma before "and", so the joining of
    // the list depends on the locale as well as the sizes.
    EXPECT_EQ(
        SuggestionEngine::suggest(three, Distribution::direct, Locale{"en_GB", ".", 2}).message,
        "Some folders could not be read (Documents, Movies and Photos). Grant Full Disk Access to get the "
        "full picture.");

    // Anything eligible takes precedence over the unreadable folders.
    auto both = snapshot(std::nullopt, {{CleanupKind::installers, 500'000'000, false}}, {Category::photos});
    EXPECT_EQ(SuggestionEngine::suggest(both, Distribution::direct, english).kind, CleanupKind::installers);
}

TEST(SuggestionEngine, BytesOfKinds) {
    // The sizes double from 10 to 80, so each combination of items has its own sum and a wrong
    // total reveals which items were counted. The trash item is in none of the requested sets and
    // must never add its 80. Taking the candidates by value keeps them alive after the temporary
    // snapshot is gone.
    auto items = snapshot(std::nullopt, {{CleanupKind::appCaches, 10, true},
                                         {CleanupKind::appCaches, 20, false},
                                         {CleanupKind::logs, 40, true},
                                         {CleanupKind::trash, 80, true}})
                     .candidates;
    struct Case {
        std::set<CleanupKind> kinds;
        bool preselectedOnly;
        std::int64_t bytes;
    };
    // Asking for caches gives 10 + 20 = 30, or 10 when only preselected items count; adding logs
    // gives 10 + 40 = 50. An empty set of kinds matches nothing and does not mean all kinds.
    const Case cases[] = {
        {{CleanupKind::appCaches}, false, 30},
        {{CleanupKind::appCaches}, true, 10},
        {{CleanupKind::appCaches, CleanupKind::logs}, true, 50},
        {{CleanupKind::installers}, false, 0},
        {{}, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SuggestionEngine::bytesOfKinds(items, c.kinds, c.preselectedOnly), c.bytes);
    }
    EXPECT_EQ(SuggestionEngine::bytesOfKinds({}, {CleanupKind::appCaches}, false), 0);

    // Absurd sizes stop at the largest count rather than wrapping.
    auto huge =
        snapshot(std::nullopt, {{CleanupKind::largeFiles, std::numeric_limits<std::int64_t>::max(), false},
                                {CleanupKind::largeFiles, 5, false}});
    EXPECT_EQ(SuggestionEngine::bytesOfKinds(huge.candidates, {CleanupKind::largeFiles}, false),
              std::numeric_limits<std::int64_t>::max());
    // The capped total must also survive the choice of a winner. A sum that had wrapped to a
    // negative number would fall short of any threshold and give the appCaches fallback.
    EXPECT_EQ(SuggestionEngine::suggest(huge, Distribution::direct, english).kind, CleanupKind::largeFiles);
}

TEST(SuggestionEngine, UnreadableCategoryNames) {
    EXPECT_TRUE(SuggestionEngine::unreadableCategoryNames({}).empty());
    auto names = SuggestionEngine::unreadableCategoryNames({Category::trash, Category::music});
    // Sorting keeps the test independent of the order in which the names are returned. The
    // expected list is written by hand as music, then trash, so it relies on the two localized
    // names sorting that way.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{localizedName(Category::music), localizedName(Category::trash)}));
}
