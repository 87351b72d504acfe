/*
 * Boils a scan snapshot down to one suggestion. Each kind of cleanup gets an amount, from the
 * candidates or, for the Trash, from the category sizes, and becomes an option with its own
 * threshold and text. The eligible option with the highest score is returned; when none is
 * eligible, the result is a note on unreadable folders or a tidy message, both without a button.
 * Nothing is kept between calls.
 */
#include "Wrenbase/Rules/SuggestionEngine.h"

#include "Platform/ListFormatter.h"
#include "Wrenbase/Localized.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <algorithm>
#include <limits>

namespace Wrenbase::SuggestionEngine {

namespace {

// One scored possibility.
struct Option {
    // Set when the amount reaches the kind's threshold; an option without it is passed over
    // however it scores.
    bool eligible = false;
    // Lowers the weight in score() and has no influence on eligibility.
    bool irreversible = false;
    Suggestion suggestion;
};

// Sums without wrapping: absurd sizes stop at the largest count instead of turning negative.
std::int64_t addSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // Two numbers of opposite sign cannot overflow, so on overflow both have the same sign and
        // that of `b` alone tells which end was passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

// Irreversible removals need a quarter more space to win.
__int128 score(const Option& option) {
    // The weights 4 and 5 keep the comparison in whole numbers: 1.2 GB irreversible scores 4.8
    // billion and loses to 1 GB reversible at 5 billion. The 128-bit type is needed because a
    // saturated amount times 5 no longer fits in 64 bits.
    return static_cast<__int128>(option.suggestion.bytes) * (option.irreversible ? 4 : 5);
}

Option option(CleanupKind kind, std::int64_t amount, std::int64_t threshold, bool irreversible,
              std::string message, std::string actionTitle) {
    // Reaching the threshold exactly is enough. The suggestion is filled in even when the option
    // is not eligible.
    return Option{amount >= threshold, irreversible,
                  Suggestion{kind, amount, std::move(message), std::move(actionTitle)}};
}

} // namespace

std::int64_t bytesOfKinds(const std::vector<CleanupCandidate>& candidates, const std::set<CleanupKind>& kinds,
                          bool preselectedOnly) {
    std::int64_t total = 0;
    for (const CleanupCandidate& candidate : candidates) {
        // With `preselectedOnly` false, a candidate counts whether or not it is ticked in advance.
        if (kinds.contains(candidate.kind) && (!preselectedOnly || candidate.preselected)) {
            total = addSaturating(total, candidate.bytes);
        }
    }
    return total;
}

std::vector<std::string> unreadableCategoryNames(const std::set<Category>& categories) {
    std::vector<std::string> names;
    names.reserve(categories.size());
    // Names come out in the set's category order, not alphabetically; suggest() sorts them itself
    // before showing them.
    for (Category category : categories) {
        names.push_back(localizedName(category));
    }
    return names;
}

Suggestion suggest(const ScanSnapshot& snapshot, Distribution distribution, const Locale& locale) {
    const auto& candidates = snapshot.candidates;
    auto trashSize = snapshot.categories.find(Category::trash);
    // The Trash amount is the category's size rather than a sum of candidates; a snapshot without
    // that category counts as zero and stays below the threshold.
    std::int64_t trash = trashSize == snapshot.categories.end() ? 0 : trashSize->second;
    // Caches, temporary files and developer junk count only what is preselected, while installers,
    // leftovers and large files below count every candidate of their kind.
    std::int64_t caches = bytesOfKinds(candidates, {CleanupKind::appCaches, CleanupKind::logs}, true);
    std::int64_t temp = bytesOfKinds(candidates, {CleanupKind::tempFiles}, true);
    std::int64_t developer = bytesOfKinds(candidates, {CleanupKind::developerJunk}, true);
    std::int64_t installers = bytesOfKinds(candidates, {CleanupKind::installers}, false);
    std::int64_t leftovers = bytesOfKinds(candidates, {CleanupKind::appLeftovers}, false);
    std::int64_t large = bytesOfKinds(candidates, {CleanupKind::largeFiles}, false);
    // What caches take on disk, as the category legend shows it beside the card; the card's headline names
    // the part that can go. Without that figure (or below what can go) the amount stands for both.
    auto cacheCategory = snapshot.categories.find(Category::caches);
    // With 1.5 GB removable in a 4 GB category the text says 4 GB; if the category held only 1 GB,
    // the text would say 1.5 GB.
    std::int64_t cachesUsing =
        cacheCategory == snapshot.categories.end() ? caches : std::max(cacheCategory->second, caches);
    // Counts the same candidates that `large` sums, so the number and the size in the message
    // describe one set of files.
    auto count =
        static_cast<std::int64_t>(std::count_if(candidates.begin(), candidates.end(), [](const auto& c) {
            return c.kind == CleanupKind::largeFiles;
        }));

    auto size = [&](std::int64_t bytes) { return ByteFormat::format(bytes, locale); };
    const char* reviewComment = "Button: opens a list of files to choose what to remove";

    // The order matters on equal scores, where the earlier entry wins. Both irreversible kinds
    // stand last, so they need more than a quarter extra to beat a reversible one: 1.25 GB of
    // leftovers ties with 1 GB of Trash at 5 billion and loses.
    const Option options[] = {
        option(CleanupKind::trash, trash, 1'000'000'000, false,
               formatText(localized("The Trash is holding %@ of things you've already deleted.", ""),
                          {size(trash)}),
               distribution == Distribution::direct ? localized("Empty Trash", "Button")
                                                    : localized("Open Trash", "Button")),
        option(CleanupKind::appCaches, caches, 1'000'000'000, false,
               formatText(localized("Caches are using %@. Apps rebuild them when they need them.", ""),
                          {size(cachesUsing)}),
               localized("Clear caches", "Button")),
        option(CleanupKind::tempFiles, temp, 1'000'000'000, false,
               formatText(localized("Temporary files are using %@. Most tools recreate them.", ""),
                          {size(temp)}),
               localized("Review", reviewComment)),
        option(CleanupKind::developerJunk, developer, 2'000'000'000, false,
               formatText(
                   localized("Old build files are using %@. Projects rebuild them on the next build.", ""),
                   {size(developer)}),
               localized("Review", reviewComment)),
        option(CleanupKind::installers, installers, 500'000'000, false,
               formatText(localized("Installers you've already used take %@.", ""), {size(installers)}),
               localized("Remove installers", "Button")),
        option(CleanupKind::appLeftovers, leftovers, 1'000'000'000, true,
               formatText(localized("Files left by apps you removed take %@.", ""), {size(leftovers)}),
               localized("Review", reviewComment)),
        option(CleanupKind::largeFiles, large, 1'000'000'000, true,
               formatText(localized("%lld large files you haven't opened in a year take %@.", ""),
                          {count, size(large)}),
               localized("Review", reviewComment)),
    };

    const Option* choice = nullptr;
    for (const Option& candidate : options) {
        // The strict comparison keeps the first of equal scores, and the null test lets the first
        // eligible option in without a score to beat.
        if (candidate.eligible && (choice == nullptr || score(candidate) > score(*choice))) {
            choice = &candidate;
        }
    }
    if (choice != nullptr) {
        return choice->suggestion;
    }

    // Reached only when no option was eligible, so a worthwhile cleanup hides the note about
    // unreadable folders.
    if (!snapshot.unreadable.empty()) {
        std::vector<std::string> names = unreadableCategoryNames(snapshot.unreadable);
        // Sorts the localized labels by their bytes, which gives a stable order that does not
        // follow the locale's own collation.
        std::sort(names.begin(), names.end());
        Platform::ListFormatter formatter{
            locale.identifier,
            localized("and", "Joins the last two items of a list, as in: Documents and Photos")};
        return Suggestion{
            CleanupKind::appCaches, 0,
            formatText(
                localized(
                    "Some folders could not be read (%@). Grant Full Disk Access to get the full picture.",
                    ""),
                {formatter.string(names)}),
            std::nullopt};
    }
    // The kind is only a filler here: zero bytes and the absent action title mark that there is
    // nothing to do.
    return Suggestion{CleanupKind::appCaches, 0, localized("Your Mac looks tidy.", ""), std::nullopt};
}

} // namespace Wrenbase::SuggestionEngine
