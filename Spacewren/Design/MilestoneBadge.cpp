/*
 * Turns byte amounts into a symbol name and a short decimal text, and builds a badge from both.
 * The constructor decides once whether the total has reached the milestone, and that answer picks
 * the glyph's colour and dimming, the text colour, and whether a check mark or a meter goes below.
 * The badge has no setters, so showing a new total takes a new badge.
 */
#include "Spacewren/Design/MilestoneBadge.h"

#include "Spacewren/Design/AccessibleRows.h"

#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <utility>

namespace Spacewren {

// The bounds ascend and are exclusive, and the first one above the milestone wins: exactly 10 GB
// is not below the first bound and gets "sparkles". The table must stay sorted for this to work.
std::string milestoneSymbol(std::int64_t milestone) {
    static constexpr std::array<std::pair<std::int64_t, const char*>, 6> steps = {{
        {10'000'000'000LL, "leaf.fill"},
        {50'000'000'000LL, "sparkles"},
        {100'000'000'000LL, "bolt.fill"},
        {250'000'000'000LL, "star.fill"},
        {500'000'000'000LL, "flame.fill"},
        {1'000'000'000'000LL, "crown.fill"},
    }};
    for (const auto& [below, symbol] : steps) {
        if (milestone < below) {
            return symbol;
        }
    }
    return "trophy.fill";
}

QString milestoneText(std::int64_t bytes) {
    static const std::array<const char*, 5> units = {"KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1000) {
        // Negative amounts count as 0, and the cast cannot overflow because the value is below
        // 1000 here.
        const int count = static_cast<int>(std::max<std::int64_t>(bytes, 0));
        return QCoreApplication::translate("Spacewren::MilestoneBadge", "%n bytes", nullptr, count);
    }
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // The limit is 999.5 rather than 1000 because large values print without decimals and would
    // round up to "1000". For example, 999,600,000 bytes pass through 999.6 MB to 0.9996 GB, which
    // prints as "1 GB". The last unit has no limit.
    while (value >= 999.5 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    // Whole amounts read without decimals; others keep at most two.
    const int decimals = std::abs(value - std::round(value)) < 0.005 ? 0 : (value < 100 ? 2 : 0);
    QString number = QLocale().toString(value, 'f', decimals);
    if (decimals > 0) {
        // Trims 1.50 to 1.5. Only texts with decimals get here, so the zero of "250" is kept.
        while (number.endsWith(QLatin1Char('0'))) {
            number.chop(1);
        }
        // When rounding left nothing but zeros after the separator, the separator must go too.
        if (number.endsWith(QLocale().decimalPoint())) {
            number.chop(QLocale().decimalPoint().size());
        }
    }
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

MilestoneBadge::MilestoneBadge(std::int64_t milestone, std::int64_t total, QWidget* parent)
    : QWidget(parent), milestone_(milestone), total_(total) {
    const bool reached = isReached();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    glyph_ = new PixelGlyph(milestoneSymbol(milestone), reached ? 0x5BDB75 : 0x8B8D8F, 13, 2.6, 0.8);
    if (!reached) {
        // The effect belongs to the glyph alone, so the amount and the meter keep their full
        // strength.
        auto* dim = new QGraphicsOpacityEffect(glyph_);
        dim->setOpacity(0.3);
        glyph_->setGraphicsEffect(dim);
    }
    layout->addWidget(glyph_, 0, Qt::AlignHCenter);
    layout->addWidget(styledLabel(milestoneText(milestone), systemFont(11.5, QFont::DemiBold),
                                  reached ? Theme::text() : Theme::textTertiary()),
                      0, Qt::AlignHCenter);
    if (reached) {
        auto* check = new QLabel;
        // The accessible name set below already says the milestone is reached, so the mark would
        // only repeat it.
        hideFromAccessibility(check);
        check->setPixmap(QPixmap::fromImage(
            SymbolRegistry::image("checkmark", QSize(9, 9), Theme::success(), devicePixelRatioF())));
        check->setFixedHeight(9);
        layout->addWidget(check, 0, Qt::AlignHCenter);
    } else {
        // This branch runs only while the total is less than the milestone, so for a positive
        // milestone the fraction stays below 1: 50 GB of 250 GB gives 0.2.
        meter_ = new PixelMeter(static_cast<double>(total) / static_cast<double>(milestone),
                                Theme::textTertiary());
        layout->addWidget(meter_, 0, Qt::AlignHCenter);
    }
    const QString amount = milestoneText(milestone);
    setAccessibleName(reached ? tr("%1 freed: reached", "Milestone badge, accessibility").arg(amount)
                              : tr("%1 freed: not yet", "Milestone badge, accessibility").arg(amount));
}

} // namespace Spacewren
