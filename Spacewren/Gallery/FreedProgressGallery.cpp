// The freed progress card with history and without, the weekly chart alone, and milestone badges either side
// of their amount.
#include "Spacewren/Design/FreedProgressCard.h"
#include "Spacewren/Design/MilestoneBadge.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/WeeklyFreedChart.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/Still.h"

#include <QHBoxLayout>

#include <chrono>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace freedProgressGallery {

using Wrenbase::FreedSpace::Week;

// Decimal gigabytes, so 10 * GB is exactly 10,000,000,000 bytes.
constexpr std::int64_t GB = 1'000'000'000;

// Index 15 lands on 2025-12-15 itself and each step down goes back one week of 604,800 seconds, so
// index 0 is 2025-09-01. The dates are constants, which keeps the chart independent of the day it
// is drawn.
Wrenbase::Date weekStart(int index) {
    // 16 Mondays up to 2025-12-15.
    return Wrenbase::Date(
        std::chrono::seconds(1'765'756'800 + static_cast<std::int64_t>(index - 15) * 604'800));
}

// Position in the list decides the week, oldest first. A list needs 16 values to end on
// 2025-12-15; a shorter one ends earlier.
std::vector<Week> weeks(std::vector<std::int64_t> bytes) {
    std::vector<Week> result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        result.push_back({weekStart(static_cast<int>(i)), bytes[i]});
    }
    return result;
}

std::unique_ptr<QWidget> busyCard() {
    Wrenbase::FreedTotal total;
    total.bytes = 73'400'000'000;
    // This falls in March 2025, before the first charted week. That is why the total of 73.4 GB
    // can exceed the 40.9 GB or so that the 16 weeks below add up to.
    total.since = Wrenbase::Date(std::chrono::seconds(1'741'000'000));
    std::vector<std::int64_t> bytes = {0,      2 * GB, 0, 5 * GB, 1,      900'000'000, 0,      12 * GB,
                                       3 * GB, 0,      0, 7 * GB, 4 * GB, 0,           1 * GB, 6 * GB};
    auto* card = new FreedProgressCard(total, weeks(bytes));
    card->setFixedWidth(720);
    return still(card);
}

std::unique_ptr<QWidget> newCard() {
    auto* card = new FreedProgressCard({}, {});
    card->setFixedWidth(720);
    return still(card);
}

std::unique_ptr<QWidget> narrowChart() {
    // Sixteen weeks in 40 pixels leave 2.5 pixels each, and a 1-byte week stands right beside one
    // of 50 GB.
    auto* chart = new WeeklyFreedChart(
        weeks({1, 50 * GB, 0, 3 * GB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2 * GB, 8 * GB}), 10, 7, 2);
    chart->setFixedWidth(40);
    return still(chart);
}

std::unique_ptr<QWidget> badges() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(24);
    layout->addWidget(new MilestoneBadge(10 * GB, 10 * GB));
    // One byte short of the amount, next to a badge that meets it exactly, so the pair shows both
    // sides of the boundary.
    layout->addWidget(new MilestoneBadge(10 * GB, 10 * GB - 1));
    layout->addWidget(new MilestoneBadge(1000 * GB, 0));
    return still(row);
}

// Only the lambda is stored during static initialization. The widgets are made when it is called,
// since a QWidget cannot be created before the QApplication exists.
const Registration card{"freed-progress-card", [] { return busyCard(); }};
const Registration empty{"freed-progress-card-empty", [] { return newCard(); }};
const Registration narrow{"weekly-freed-chart-narrow", [] { return narrowChart(); }};
const Registration badgeStates{"milestone-badges", [] { return badges(); }};

} // namespace freedProgressGallery

} // namespace Spacewren::Gallery
