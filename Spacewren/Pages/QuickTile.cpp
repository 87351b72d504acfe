/*
 * Shows one section as a clickable card whose value area is a stack of three pages: dots, a lock
 * row and a size. The constructor builds them once, then setValues() stores the state, picks the
 * page and renews the corner symbol and the accessible name; later updates take the same path. The
 * pointer drives a separate path: setHovering() starts the hover_ transition, whose value sets the
 * shadow in showHover() and the fill and border in paintEvent(). Both paths meet in the corner
 * symbol, which shows when the tile is locked or hovered.
 */
#include "Spacewren/Pages/QuickTile.h"

#include "Spacewren/Design/AccessibleRows.h"

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Wrenbase/Locale.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <QGraphicsDropShadowEffect>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace Spacewren {

namespace {

QPixmap symbolPixmap(const char* name, int side, const QColor& color, qreal ratio) {
    return QPixmap::fromImage(SymbolRegistry::image(name, QSize(side, side), color, ratio));
}

} // namespace

QuickTile::QuickTile(AppSection section, std::optional<std::int64_t> bytes, bool measuring, bool locked,
                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), section_(section), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, 15);
    setAccessibleName(Spacewren::title(section_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const std::uint32_t hex = sectionHex(section_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new PixelGlyph(std::string(Spacewren::icon(section_)), hex, 15, 1.9, 0.7, false, 0, false),
                   0, Qt::AlignTop);
    top->addStretch(1);
    corner_ = new QLabel;
    hideFromAccessibility(corner_);
    corner_->setFixedSize(12, 12);
    top->addWidget(corner_, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Labels that paint their own colours: inside a button a plain label takes the button's text role.
    texts->addWidget(new ElidedLabel(Spacewren::title(section_), systemFont(12.5), Theme::textTertiary()));
    auto* valueBox = new QWidget;
    // The fixed height keeps the tile from changing height when the 14 point words replace the 18
    // point size or the dots.
    valueBox->setFixedHeight(22);
    // Pages are addressed by the order they are added: 0 dots, 1 locked, 2 size. setValues()
    // relies on these indexes, so a new page belongs after them.
    value_ = new QStackedLayout(valueBox);

    auto* dotsBox = new QWidget;
    auto* dotsRow = new QHBoxLayout(dotsBox);
    dotsRow->setContentsMargins(0, 0, 0, 0);
    dots_ = new PixelDots(hexColor(hex));
    dotsRow->addWidget(dots_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    dotsRow->addStretch(1);
    value_->addWidget(dotsBox);

    lockedLabel_ = new QWidget;
    auto* lockRow = new QHBoxLayout(lockedLabel_);
    lockRow->setContentsMargins(0, 0, 0, 0);
    lockRow->setSpacing(5);
    auto* lockIcon = new QLabel;
    hideFromAccessibility(lockIcon);
    lockIcon->setPixmap(symbolPixmap("lock.fill", 13, hexColor(hex), devicePixelRatioF()));
    lockRow->addWidget(lockIcon, 0, Qt::AlignVCenter);
    auto* allow = new ElidedLabel(tr("Allow access"), systemFont(14, QFont::DemiBold), hexColor(hex));
    allow->setIdealSize(true);
    lockRow->addWidget(allow, 0, Qt::AlignVCenter);
    lockRow->addStretch(1);
    value_->addWidget(lockedLabel_);

    size_ = new ElidedLabel(QString(), systemFont(18, QFont::DemiBold), Theme::text());
    size_->setNumericTransition(true);
    value_->addWidget(size_);
    texts->addWidget(valueBox);
    column->addLayout(texts);

    // The effect is off until the pointer comes; showHover() then switches it on and replaces this
    // colour's opacity with one that follows the hover amount.
    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setOffset(0, 0);
    shadow_->setBlurRadius(24);
    shadow_->setColor(withOpacity(hexColor(hex), 0.18));
    shadow_->setEnabled(false);
    setGraphicsEffect(shadow_);

    // action_ is looked up at click time, so one given later through setAction() is used, and an
    // empty one makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
    // Comes last because it uses corner_, value_ and size_, which must exist by then.
    setValues(bytes, measuring, locked);
}

void QuickTile::setValues(std::optional<std::int64_t> bytes, bool measuring, bool locked) {
    bytes_ = bytes;
    measuring_ = measuring;
    locked_ = locked;
    // Measuring wins over locked for the value area: with both set the dots show, while the corner
    // and the accessible name still follow the lock.
    if (measuring_) {
        value_->setCurrentIndex(0);
    } else if (locked_) {
        value_->setCurrentIndex(1);
    } else {
        // Words, where a size would stand, in the smaller type of "Allow access": whole even at the
        // window's minimum width.
        const bool words = bytes_ && *bytes_ <= 0;
        // A missing figure doesn't count as words: its dash keeps the 18 points and the main text
        // colour of a size.
        size_->setFont(systemFont(words ? 14 : 18, QFont::DemiBold));
        size_->setColor(words ? Theme::textSecondary() : Theme::text());
        size_->setText(valueText());
        value_->setCurrentIndex(2);
    }
    const std::uint32_t hex = sectionHex(section_);
    corner_->setPixmap(symbolPixmap(cornerSymbol(), 10, locked_ ? hexColor(hex) : Theme::textTertiary(),
                                    devicePixelRatioF()));
    corner_->setVisible(showsCorner());
    // A reader hears the section with what the tile shows of it: its size, or that it asks for access.
    const QString shown = locked_ ? tr("Allow access") : valueText();
    // Measuring without a lock gives no text, so the title stands alone; a tile with a figure
    // reads as title, comma, size.
    setAccessibleName(shown.isEmpty()
                          ? Spacewren::title(section_)
                          : tr("%1, %2", "Quick tile, accessibility: the section's title, then its "
                                         "size or what the tile asks")
                                .arg(Spacewren::title(section_), shown));
    update();
}

QString QuickTile::valueText() const {
    if (measuring_ || locked_) {
        return {};
    }
    if (!bytes_) {
        return QStringLiteral("—");
    }
    // A scan that found nothing for the section says so, as the section's own page does, not "0 KB".
    if (*bytes_ <= 0) {
        return tr("Nothing found", "Overview tile: the scan found nothing for this section");
    }
    return QString::fromStdString(Wrenbase::ByteFormat::format(*bytes_, Wrenbase::Locale::current()));
}

void QuickTile::setHovering(bool hovering) {
    // Repeats are dropped so that a running animation isn't started over.
    if (hovering == hovering_) {
        return;
    }
    hovering_ = hovering;
    corner_->setVisible(showsCorner());
    // Fill, border and shadow follow the pointer over 0.18 s.
    hover_.animate(hovering_ ? 1 : 0, Timing::easeOut(0.18));
    showHover(hover_.value());
}

void QuickTile::showHover(double amount) {
    const QColor accent = hexColor(sectionHex(section_));
    // At 0 the effect is off, so a resting tile is drawn without passing through it; at 0.5 the
    // shadow's opacity is 0.09.
    shadow_->setEnabled(amount > 0);
    shadow_->setColor(withOpacity(accent, 0.18 * amount));
    update();
}

void QuickTile::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void QuickTile::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void QuickTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a point in on each side keeps the 1 point stroke whole: its outer edge falls on the
    // widget's edge instead of being cut.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outer, 12, 12);
    // Clamped because the fill opacity and the channel mix below expect 0 to 1; at 0.5 the fill
    // has opacity 0.875.
    const double amount = std::clamp(hover_.value(), 0.0, 1.0);
    painter.fillPath(shape, withOpacity(Theme::card(), 0.75 + 0.25 * amount));
    // The border blends from the plain card stroke to the accent at half opacity.
    const QColor from = Theme::cardStroke();
    const QColor to = withOpacity(hexColor(sectionHex(section_)), 0.5);
    // Linear for each channel, alpha included: from 0.2 to 0.6 at amount 0.25 gives 0.3.
    auto mix = [amount](float a, float b) { return static_cast<float>(a + (b - a) * amount); };
    painter.setPen(QPen(QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                                         mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF())),
                        1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace Spacewren
