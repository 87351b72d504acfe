// The cleanup report: freed with the list closed, freed with a milestone and the list opened, nothing freed
// (list locked open, left items first), and the report of emptying the Trash.
#include "Spacewren/Design/CleanupItemList.h"
#include "Spacewren/Design/CleanupSummarySheet.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/Still.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace cleanupReportGallery {

using Outcome = CleanupReport::Item::Outcome;
constexpr std::int64_t GB = 1'000'000'000;

// Copies the first `count` rows of one fixed table, so `count` must lie between 0 and 7.
// `items(7)` mixes deleted, trashed and left rows; `items(3)` stops before the first left row.
std::vector<CleanupReport::Item> items(int count) {
    const CleanupReport::Item table[] = {
        {"1", "/home/wren/Library/Caches/com.example.browser", 3'200'000'000, Outcome::deleted, {}},
        {"2", "/home/wren/Downloads/installer.dmg", 1'100'000'000, Outcome::trashed, {}},
        {"3", "/home/wren/Library/Developer/Xcode/DerivedData", 6'400'000'000, Outcome::deleted, {}},
        {"4", "/Applications/Editor.app", 420'000'000, Outcome::left, QStringLiteral("Editor is running")},
        {"5", "/home/wren/Library/Logs/old.log", 80'000'000, Outcome::deleted, {}},
        {"6", "/home/wren/Movies/render-cache", 2'000'000'000, Outcome::left,
         QStringLiteral("Permission denied")},
        {"7", "/home/wren/Library/Caches/com.example.mail", 300'000'000, Outcome::trashed, {}},
    };
    // Two pointers in the braces pick the vector's range constructor, which copies the rows out
    // before the local table goes away.
    return {table, table + count};
}

// The empty callback keeps the sheet inert, and the report is moved in because the sheet is its
// last user.
std::unique_ptr<QWidget> sheet(CleanupReport report, std::int64_t total) {
    return still(new CleanupSummarySheet(std::move(report), total, [] {}));
}

CleanupReport freed() {
    CleanupReport report;
    // The totals agree with the seven rows: the deleted ones add up to 3.2 + 6.4 + 0.08 = 9.68 GB,
    // which is also 50.68 minus 41. Change a deleted row and `freed` and `freeAfter` have to
    // follow.
    report.freed = 9'680'000'000;
    report.freeBefore = 41 * GB;
    report.freeAfter = 50'680'000'000;
    report.capacity = 494 * GB;
    // The two trashed rows, 1.1 + 0.3 GB, counted apart from `freed`.
    report.trashed = 1'400'000'000;
    report.items = items(7);
    return report;
}

const Registration freedReport{"cleanup-report-freed", [] { return sheet(freed(), 0); }};
const Registration milestoneReport{"cleanup-report-milestone",
                                   [] {
                                       CleanupReport report = freed();
                                       report.milestone = 50 * GB;
                                       // Replaces only the list with three rows; the totals set by
                                       // `freed()` stay.
                                       report.items = items(3);
                                       // 52.3 GB less the 9.68 GB of this report is 42.62 GB, so
                                       // the 50 GB milestone lies between the two.
                                       return sheet(report, 52'300'000'000);
                                   },
                                   [](QWidget& view) {
                                       // The list as it stands once open, not in the middle of opening.
                                       MotionPreference{.enabled = false}.apply(&view);
                                       // The cast relies on the registered view being the sheet
                                       // itself and not a wrapper around it.
                                       static_cast<CleanupSummarySheet&>(view).itemList()->toggle()->click();
                                   }};
const Registration leftReport{"cleanup-report-left-alone", [] {
                                  CleanupReport report;
                                  // Equal values before and after show no gain in free space,
                                  // while `freed` keeps its default; the 1.4 GB below matches the
                                  // trashed rows.
                                  report.freeBefore = report.freeAfter = 41 * GB;
                                  report.capacity = 494 * GB;
                                  report.trashed = 1'400'000'000;
                                  report.items = items(7);
                                  return sheet(report, 0);
                              }};
const Registration trashReport{"cleanup-report-empty-trash", [] {
                                   CleanupReport report;
                                   // 3 GB plus these 120 MB gives the 3.12 GB set as `freeAfter`.
                                   // No items are added, so this report has an empty list.
                                   report.freed = 120'000'000;
                                   report.freeBefore = 3 * GB;
                                   report.freeAfter = 3'120'000'000;
                                   report.capacity = 494 * GB;
                                   return sheet(report, 0);
                               }};

} // namespace cleanupReportGallery

} // namespace Spacewren::Gallery
