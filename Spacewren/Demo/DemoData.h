#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Removal/DeletionLogEntry.h"
#include "Wrenbase/Rules/DuplicateGroup.h"
#include "Wrenbase/Scan/Category.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace Spacewren {

// The fabricated disk of demo mode: its volume, categories, scan, candidates, deletion log and duplicates.
// Every figure is whole bytes. Paths beginning with "~" are under `home` (expandHome).
namespace DemoData {

inline constexpr std::int64_t demoTotalBytes = 512'000'000'000;
// What the demo Trash holds at launch.
inline constexpr std::int64_t demoTrashBytes = 600'000'000;

// Bytes per category; the nine add up to 324,000,000,000.
const std::map<Wrenbase::Category, std::int64_t>& demoCategorySizes();

// The folders the demo scan walks, by category, in walking order. systemData has no row.
const std::map<Wrenbase::Category, std::vector<std::string_view>>& demoScanPaths();

// The eighteen candidates of every demo scan, ages counted back from `now`.
std::vector<Wrenbase::CleanupCandidate> demoCandidates(const std::filesystem::path& home, Wrenbase::Date now);

// The deletion log at launch, newest first: one "delete" entry for every week with an amount, counted back
// from `created`. Its path is expanded the way a shell expands "~" ($HOME), not by expandHome.
std::vector<Wrenbase::DeletionLogEntry> demoLog(Wrenbase::Date created);

// Four groups of identical files; a group's id is its first path as written, "~" kept. Each copy carries a
// stamp with a file identifier of its own (1, 2, … in table order) and no date.
std::vector<Wrenbase::DuplicateGroup> demoDuplicates(const std::filesystem::path& home, Wrenbase::Date now);

} // namespace DemoData

} // namespace Spacewren
