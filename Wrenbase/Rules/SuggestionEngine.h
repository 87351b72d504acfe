#pragma once

#include "Wrenbase/Locale.h"
#include "Wrenbase/Rules/Suggestion.h"
#include "Wrenbase/Scan/Category.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/CleanupKind.h"
#include "Wrenbase/Scan/Distribution.h"
#include "Wrenbase/Scan/ScanSnapshot.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Wrenbase {

// Picks the one cleanup worth doing first from a scan's result. Pure; callable from any thread.
namespace SuggestionEngine {

// The largest eligible amount wins, irreversible kinds weighted down; otherwise a note on unreadable folders,
// or that the disk looks tidy. Sizes and lists are written in `locale`.
Suggestion suggest(const ScanSnapshot& snapshot, Distribution distribution, const Locale& locale);

// The bytes of the candidates whose kind is in `kinds` (and, when `preselectedOnly`, that are preselected).
std::int64_t bytesOfKinds(const std::vector<CleanupCandidate>& candidates, const std::set<CleanupKind>& kinds,
                          bool preselectedOnly);

// The label of each category, in no particular order.
std::vector<std::string> unreadableCategoryNames(const std::set<Category>& categories);

} // namespace SuggestionEngine

} // namespace Wrenbase
