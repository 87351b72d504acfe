/*
 * Builds a card from a lifetime total and a list of weekly amounts: texts and chart side by side,
 * a divider, then a row of badges. Everything is put together once in the constructor from the
 * stored total and weeks. The text methods compute their strings from those same members, so what
 * they answer matches what the labels were given.
 */
#include "Spacewren/Design/FreedProgressCard.h"

#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/MilestoneBadge.h"
#include "Spacewren/Design/SectionLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/WeeklyFreedChart.h"

#include "Spacewren/Services/ByteText.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace Spacewren {

FreedProgressCard::FreedProgressCard(Wrenbase::FreedTotal total,
                                     std::vector<Wrenbase::FreedSpace::Week> weekly, QWidget* parent)
    : QWidget(parent), total_(std::move(total)), weekly_(std::move(weekly)) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(18);

    auto* top = new QHBoxLayout;
    top->setSpacing(32);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(6);
    totals->addWidget(
        new SectionLabel(tr("Freed all time", "History progress: label above the lifetime total"), true));
    auto* amount = new ElidedLabel(totalText(), systemFont(30, QFont::DemiBold), Theme::success());
    amount->setNumericTransition(true);
    amount->setIdealSize(true);
    totals->addWidget(amount);
    // Without a start date no label is added, so the column closes up instead of keeping an empty
    // line.
    if (std::optional<QString> since = sinceText()) {
        totals->addWidget(styledLabel(*since, systemFont(12), Theme::textTertiary()));
    }
    totals->addSpacing(4);
    totals->addWidget(styledLabel(thisWeekText(), systemFont(12, QFont::Medium), Theme::textSecondary()));
    totals->addStretch(1);
    auto* totalsBox = new QWidget;
    totalsBox->setLayout(totals);
    // A layout set on a widget otherwise takes the style's margins, which would push the totals
    // out of line with the chart column beside them.
    totals->setContentsMargins(0, 0, 0, 0);
    totalsBox->setMinimumWidth(170);
    top->addWidget(totalsBox, 0, Qt::AlignTop);

    auto* chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(8);
    chartColumn->addWidget(
        new SectionLabel(tr("Last 16 weeks", "History progress: label above the weekly chart"), true));
    // Reads the member, not the parameter `weekly`, which the initialiser list has already moved
    // from.
    chart_ = new WeeklyFreedChart(weekly_, 10, 7, 2);
    chartColumn->addWidget(chart_);
    chartColumn->addStretch(1);
    top->addLayout(chartColumn, 1);
    column->addLayout(top);

    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, Theme::divider());
    divider->setPalette(palette);
    column->addWidget(divider);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(0);
    // One badge per milestone in the list's order; the equal stretch gives each the same share of
    // the card's width.
    for (std::int64_t milestone : Wrenbase::FreedSpace::milestones) {
        auto* badge = new MilestoneBadge(milestone, total_.bytes);
        badges_.push_back(badge);
        badges->addWidget(badge, 1, Qt::AlignTop | Qt::AlignHCenter);
    }
    column->addLayout(badges);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card(body, Theme::cardStroke()));
}

QString FreedProgressCard::totalText() const {
    return formatBytes(total_.bytes);
}

std::optional<QString> FreedProgressCard::sinceText() const {
    if (!total_.since) {
        return std::nullopt;
    }
    using namespace std::chrono;
    // The day is that of the local time zone, so a moment late in the evening UTC can show as the
    // next day further east.
    const QDate date =
        QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(total_.since->time_since_epoch()).count())
            .date();
    // Day, month and year keep this order everywhere; the month's name follows the default locale.
    return tr("since %1", "History progress: under the lifetime total; a date")
        .arg(QLocale().toString(date, QStringLiteral("d MMMM yyyy")));
}

QString FreedProgressCard::thisWeekText() const {
    // The last entry counts as the current week, so the list has to run from oldest to newest. An
    // empty list reads as 0 bytes.
    return tr("This week: %1", "History progress: bytes freed in the current week")
        .arg(formatBytes(weekly_.empty() ? 0 : weekly_.back().bytes));
}

} // namespace Spacewren
