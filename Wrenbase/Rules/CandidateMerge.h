#pragma once

#include "Wrenbase/Scan/CleanupCandidate.h"

#include <vector>

namespace Wrenbase {

// The list operations that turn the finders' results of one scan into its candidate list.
namespace CandidateMerge {

// Larger bytes first; equal bytes by the path of `url`, ascending (canonically equivalent texts equal).
void sortBySizeThenPath(std::vector<CleanupCandidate>& candidates);

// Larger bytes first; equal bytes keep their order.
void sortBySize(std::vector<CleanupCandidate>& candidates);

// Keeps the first candidate of every `id`, then drops every candidate that lies inside another one by whole
// path components. What stays keeps its order in `merged`.
std::vector<CleanupCandidate> deduplicated(const std::vector<CleanupCandidate>& merged);

// Replaces every candidate's stamp with one read now; a candidate whose stamp cannot be read keeps none.
void restamp(std::vector<CleanupCandidate>& candidates);

} // namespace CandidateMerge

} // namespace Wrenbase
