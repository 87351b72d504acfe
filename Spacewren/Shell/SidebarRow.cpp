/*
 * Draws and updates one clickable row of the sidebar. The sidebar pushes selection, size and
 * measuring flag in through setState(), which stores them and lets restyle() bring the title, the
 * dots and the size text in line. Hover comes from enter and leave events, or from the sidebar
 * through setHovering() while the list scrolls. The title's change of look runs through a
 * transition that calls styleTitle() with its value, while the symbol and the hover fill are
 * painted directly in paintEvent().
 */
#include "Spacewren/Shell/SidebarRow.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FittingLabel.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/Mnemonic.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Shell/ShellParts.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {

constexpr int padding = 10;
constexpr int symbolBox = 20;
constexpr int symbolSide = 14;

} // namespace

SidebarRow::SidebarRow(AppSection section, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), section_(section), action_(std::move(action)) {
    setAttribute(Qt::WA_Hover, true);
    setCursor(Qt::PointingHandCursor);
    // Checked stands for selected; the sidebar sets it, clicks do not. Assistive tools read a tab that is
    // selected or not. Only the selected row is a stop of the Tab order; the sidebar's arrows reach the rest.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    makeTabAccessible(this);
    FocusRing::setRadius(this, 8);
    // The title shows its "&" as written and takes no Alt key.
    setText(Mnemonic::escaped(title(section)));
    setAccessibleName(title(section));
    setFixedHeight(rowHeight_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->setSpacing(10);
    // Empty boxes rather than spacer items: the layout's spacing applies around them too.
    auto gap = [](int width) {
        auto* box = new QWidget;
        box->setFixedSize(width, 1);
        return box;
    };
    // Keeps the symbol's place free, since paintEvent() draws the symbol itself: 10 of padding, 20
    // of box and 10 of spacing put the title at x = 40.
    layout->addWidget(gap(symbolBox));
    title_ = new FittingLabel(title(section), systemFont(13.5), Theme::textSecondary());
    title_->setFixedHeight(rowHeight_);
    layout->addWidget(title_, 1);
    layout->addWidget(gap(6));
    dots_ = new PixelDots(Theme::textTertiary());
    size_ = new ElidedLabel(QString(), systemFont(11.5), Theme::textTertiary());
    size_->setNumericTransition(true);
    size_->setIdealSize(true);
    size_->setAlignment(Qt::AlignRight);
    // The dots and the size let the mouse through, so a click or a hover over them counts for the
    // row.
    for (QWidget* trailing : {static_cast<QWidget*>(dots_), static_cast<QWidget*>(size_)}) {
        trailing->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
    restyle();
}

SidebarRow::Trailing SidebarRow::trailingFor(std::optional<std::int64_t> bytes, bool measuring) {
    if (measuring) {
        return Trailing::dots;
    }
    return bytes && *bytes > 0 ? Trailing::size : Trailing::none;
}

SidebarRow::Trailing SidebarRow::trailing() const {
    return trailingFor(bytes_, measuring_);
}

QString SidebarRow::sizeText() const {
    return trailing() == Trailing::size ? size_->text() : QString();
}

void SidebarRow::setState(bool isSelected, std::optional<std::int64_t> bytes, bool measuring) {
    // Compared before isSelected_ is overwritten below, so a refresh that keeps the selection does
    // not start the title's animation again.
    if (isSelected != isSelected_) {
        // The title changes weight and colour in the sidebar's spring, as the highlight moves.
        const double target = isSelected ? 1 : 0;
        // A row that is not on screen takes its final look at once.
        if (isVisible()) {
            titleSelection_.animate(target, Timing::spring(0.28, 0.85, 20));
        } else {
            titleSelection_.set(target);
        }
    }
    isSelected_ = isSelected;
    bytes_ = bytes;
    measuring_ = measuring;
    setChecked(isSelected);
    setFocusPolicy(isSelected ? Qt::TabFocus : Qt::NoFocus);
    restyle();
}

void SidebarRow::setHovering(bool hovering) {
    if (hovering == hovering_) {
        return;
    }
    hovering_ = hovering;
    update();
}

// Applies what depends on the stored state. The title takes the transition's present value, not
// its target, so a call in the middle of the spring does not make it jump.
void SidebarRow::restyle() {
    styleTitle(titleSelection_.value());
    const Trailing shown = trailing();
    dots_->setVisible(shown == Trailing::dots);
    size_->setVisible(shown == Trailing::size);
    if (shown == Trailing::size) {
        // trailing() gives size only when bytes_ holds a value above zero, so the dereference is
        // valid.
        size_->setText(ShellParts::sizeText(*bytes_));
    }
    size_->setColor(isSelected_ ? Theme::textSecondary() : Theme::textTertiary());
    update();
}

void SidebarRow::styleTitle(double selection) {
    // A spring can run past its target, so the value is held to 0..1. Halfway, s = 0.5 gives
    // weight 400 + (500 - 400) * 0.5 = 450 and a colour midway between the two.
    const double s = std::clamp(selection, 0.0, 1.0);
    const int normal = QFont::Normal;
    const int medium = QFont::Medium;
    const int weight = static_cast<int>(std::lround(normal + (medium - normal) * s));
    title_->setLabelFont(systemFont(13.5, static_cast<QFont::Weight>(weight)));
    const QColor from = Theme::textSecondary();
    const QColor to = Theme::text();
    title_->setColor(QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * s),
                                      static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * s),
                                      static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * s)));
}

void SidebarRow::setRowHeight(int height) {
    if (height == rowHeight_) {
        return;
    }
    rowHeight_ = height;
    setFixedHeight(height);
    // The title has a fixed height of its own, so it has to change together with the row.
    title_->setFixedHeight(height);
}

QSize SidebarRow::sizeHint() const {
    return {248, rowHeight_};
}

void SidebarRow::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A selected row skips the hover fill, because the sidebar's highlight already lies under it.
    if (hovering_ && !isSelected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.035f));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QColor accent = withOpacity(hexColor(sectionHex(section_)), symbolOpacity());
    const qreal ratio = devicePixelRatioF();
    const QImage symbol =
        SymbolRegistry::image(Spacewren::icon(section_), QSize(symbolSide, symbolSide), accent, ratio);
    // The image's size is in device pixels, and dividing by the ratio gives its size on screen. A
    // 14-pt symbol in a 32-pt row lands at x = 10 + (20 - 14) / 2 = 13 and y = (32 - 14) / 2 = 9.
    const QSizeF drawn = QSizeF(symbol.size()) / ratio;
    painter.drawImage(QPointF(padding + (symbolBox - drawn.width()) / 2, (height() - drawn.height()) / 2),
                      symbol);
}

} // namespace Spacewren
