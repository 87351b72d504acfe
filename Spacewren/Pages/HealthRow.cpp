/*
 * Paints health checks as capsules in a row and swaps them when a new list arrives. Each item
 * keeps its own check: the state picks the colours and the fill, and the presence of an action
 * decides whether the item can be clicked and focused. An item takes its size from the title once,
 * at construction, so a changed check means a new item. The row therefore replaces all its items
 * in setChecks, which its constructor also uses for the first list.
 */
#include "Spacewren/Pages/HealthRow.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace Spacewren {

namespace {

// Shared by sizeHint and paintEvent; if the two used different fonts, the title would no longer
// fit the width measured for it.
QFont titleFont() {
    return systemFont(12, QFont::Medium);
}

} // namespace

HealthItem::HealthItem(HealthCheck check, QWidget* parent)
    : QAbstractButton(parent), check_(std::move(check)) {
    setText(check_.title);
    setToolTip(check_.detail);
    setAccessibleName(check_.title);
    setAccessibleDescription(check_.detail);
    setEnabled(static_cast<bool>(check_.action));
    if (check_.action) {
        // A check that acts (access to grant) is a button the keyboard reaches.
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        FocusRing::setRadius(this, sizeHint().height() / 2.0);
    } else {
        // The others only tell a state: read as text, not as a button that does nothing.
        setFocusPolicy(Qt::NoFocus);
        makeStatusAccessible(this);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (check_.action) {
            // The function being run is stored in this item, so the item has to outlive the call
            // even when the action leads to setChecks.
            check_.action();
        }
    });
    setFixedSize(sizeHint());
}

QColor HealthItem::dotColor() const {
    switch (check_.state) {
    case HealthCheck::State::ok:
        return Theme::success();
    case HealthCheck::State::warn:
        return Theme::warning();
    case HealthCheck::State::fail:
        return Theme::danger();
    }
    // Reached only by a value outside the three states.
    return Theme::success();
}

QColor HealthItem::titleColor() const {
    return check_.state == HealthCheck::State::ok ? Theme::textTertiary() : Theme::text();
}

QSize HealthItem::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    // 10 + dot 7 + 6 + title + 10 wide; 5 + line + 5 high.
    return {10 + 7 + 6 + metrics.horizontalAdvance(check_.title) + 10, 5 + metrics.height() + 5};
}

void HealthItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in on each side, the 1-pixel outline falls on whole pixels and stays inside the
    // widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = outer.height() / 2;
    if (isFilled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::control());
        painter.drawRoundedRect(outer, radius, radius);
    }
    painter.setPen(QPen(Theme::overlayStroke(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(QRectF(10, (height() - 7) / 2.0, 7, 7));
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    // 23 is the 10 + 7 + 6 before the title in sizeHint, and 33 adds the 10 after it: a title 60
    // wide makes an item 93 wide, which leaves 60 here.
    painter.drawText(QRectF(23, 0, width() - 33, height()), Qt::AlignLeft | Qt::AlignVCenter, check_.title);
}

HealthRow::HealthRow(std::vector<HealthCheck> checks, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    // This stretch stays last, since setChecks inserts the items from index 0 on; it takes the
    // spare width and keeps them at the left.
    row_->addStretch(1);
    setChecks(std::move(checks));
}

void HealthRow::setChecks(std::vector<HealthCheck> checks) {
    // An item may be the one whose click led here: it goes once its signal has returned.
    for (HealthItem* item : items_) {
        // Deletion waits for the event loop, so the old item leaves the layout and is hidden now;
        // otherwise it would take up room beside the new ones until then.
        row_->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    items_.clear();
    int at = 0;
    for (auto& check : checks) {
        auto* item = new HealthItem(std::move(check));
        row_->insertWidget(at++, item, 0, Qt::AlignVCenter);
        items_.push_back(item);
    }
}

} // namespace Spacewren
