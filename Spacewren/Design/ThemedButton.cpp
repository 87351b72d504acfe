/*
 * Gives three button looks a shared base that tracks the pointer and the press as two numbers from
 * 0 to 1. Enter, leave, pressed and released start an animation towards the new end; its ticks
 * store the progress and ask for a repaint, and the subclass's paintEvent reads the progress to
 * mix colours and scale. What is not painted by paintEvent, such as the accent button's shadow, is
 * refreshed through stateChanged. Subclasses supply durations, padding and font, which the base
 * uses for timing and for the size hint.
 */
#include "Spacewren/Design/ThemedButton.h"

#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/Theme.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace Spacewren {

namespace {

constexpr double symbolSpacing = 6;

// Interpolates the opacity too, which matters for the translucent fills: halfway from control
// (0.08) to controlHover (0.12) is white at 0.10.
QColor mix(const QColor& from, const QColor& to, double amount) {
    auto lerp = [amount](float a, float b) { return static_cast<float>(a + (b - a) * amount); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace

ThemedButton::ThemedButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAttribute(Qt::WA_Hover, true);
    setCursor(Qt::PointingHandCursor);
    // The button takes focus by the Tab key but not by a click.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, 10);
    for (QVariantAnimation* animation : {&hoverAnimation_, &pressAnimation_}) {
        animation->setEasingCurve(QEasingCurve::OutQuad);
    }
    // Hover progress also feeds the accent button's shadow, hence stateChanged; press progress
    // affects only what is painted, so a repaint is enough.
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hover_ = value.toDouble();
        stateChanged();
        update();
    });
    connect(&pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        press_ = value.toDouble();
        update();
    });
    // Uses the button's signals and not mouse events, so a press with the space bar animates as
    // well.
    connect(this, &QAbstractButton::pressed, this,
            [this] { animate(pressAnimation_, press_, 1, pressSeconds()); });
    connect(this, &QAbstractButton::released, this,
            [this] { animate(pressAnimation_, press_, 0, pressSeconds()); });
}

// The value passed must be the member that the animation's valueChanged handler writes. Starting
// from the current value lets a change of direction run on smoothly: if the pointer leaves when
// hover is at 0.6, it eases from 0.6 to 0 without a jump.
void ThemedButton::animate(QVariantAnimation& animation, double& value, double target, double seconds) {
    // Stopped first, or a running animation would go on overwriting a value set directly below.
    animation.stop();
    const int duration = Motion::duration(this, seconds);
    // With no time to animate, or nothing on screen to see it, the end state is set at once;
    // stateChanged and update then do what the ticks would have done.
    if (duration <= 0 || !isVisible()) {
        value = target;
        stateChanged();
        update();
        return;
    }
    animation.setStartValue(value);
    animation.setEndValue(target);
    animation.setDuration(duration);
    animation.start();
}

void ThemedButton::setSymbol(const std::string& name) {
    symbol_ = name;
    // The size hint depends on whether there is a symbol, so the layout has to ask again.
    updateGeometry();
    update();
}

void ThemedButton::setHovering(bool hovering) {
    // A repeated call with the same state must not restart the animation.
    if (hovering == hovering_) {
        return;
    }
    hovering_ = hovering;
    animate(hoverAnimation_, hover_, hovering ? 1 : 0, hoverSeconds());
}

void ThemedButton::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void ThemedButton::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void ThemedButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // The shadow's colour depends on the enabled state, and no animation runs to refresh it
        // here.
        stateChanged();
        update();
    }
    QAbstractButton::changeEvent(event);
}

QFont ThemedButton::labelFont() const {
    return font();
}

// Reserves a full line height for the symbol, slightly more than the 0.9 that paintLabel draws.
// Fractions are rounded up before padding is added: with PillButton's 14 × 8, a label 40.2 wide
// and 17.5 high asks for 41 + 28 = 69 by 18 + 16 = 34.
QSize ThemedButton::sizeHint() const {
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    double width = label_.of(text(), font);
    if (!symbol_.empty()) {
        width += metrics.height() + (text().isEmpty() ? 0 : symbolSpacing);
    }
    const QSize pad = padding();
    return {static_cast<int>(std::ceil(width)) + 2 * pad.width(),
            static_cast<int>(std::ceil(metrics.height())) + 2 * pad.height()};
}

void ThemedButton::paintLabel(QPainter& painter, const QRectF& rect, const QColor& color) const {
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double textWidth = label_.of(text(), font);
    const double symbolSide = symbol_.empty() ? 0 : std::round(metrics.height() * 0.9);
    const double total =
        textWidth + (symbol_.empty() ? 0 : symbolSide + (text().isEmpty() ? 0 : symbolSpacing));
    // Symbol, gap and text are centred as one group; the gap counts only when both are there.
    double x = rect.center().x() - total / 2;
    if (!symbol_.empty()) {
        const int side = static_cast<int>(symbolSide);
        QImage image =
            SymbolRegistry::image(symbol_, QSize(side, side), color, painter.device()->devicePixelRatioF());
        painter.drawImage(QPointF(x, rect.center().y() - symbolSide / 2), image);
        x += symbolSide + symbolSpacing;
    }
    painter.setFont(font);
    painter.setPen(color);
    // The extra unit of width leaves room for rounding, so the last letter is not cut off.
    painter.drawText(QRectF(x, rect.top(), textWidth + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

// Must be called before anything is drawn. Moving the centre to the origin and back keeps it in
// place: fully pressed, a button 100 wide is drawn 97 wide, 1.5 in from each side. Only the
// drawing shrinks, not the area that takes clicks.
void ThemedButton::applyPressScale(QPainter& painter) const {
    const double scale = 1 - 0.03 * press_;
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

QFont PillButton::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    return font;
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    applyPressScale(painter);
    // A disabled button may still have the pointer over it, so its progress is ignored and the
    // fill stays neutral.
    const double hover = isEnabled() ? hoverProgress() : 0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(Theme::control(), Theme::controlHover(), hover));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    paintLabel(painter, QRectF(rect()), withOpacity(Theme::text(), isEnabled() ? 1 : 0.4));
}

AccentButton::AccentButton(const QString& text, std::uint32_t hex, QWidget* parent)
    : ThemedButton(text, parent), hex_(hex) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 2);
    // The widget takes ownership of the effect. It has to be installed before stateChanged runs,
    // which finds it through graphicsEffect() and gives it its first colour and blur.
    setGraphicsEffect(shadow);
    stateChanged();
}

QFont AccentButton::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor AccentButton::shadowColor() const {
    if (!isEnabled()) {
        return Qt::transparent;
    }
    // Opacity rises from 0.3 at rest to 0.55 under the pointer.
    return withOpacity(hexColor(hex_), 0.3 + 0.25 * hoverProgress());
}

double AccentButton::shadowRadius() const {
    return 8 + 6 * hoverProgress();
}

void AccentButton::stateChanged() {
    // If the effect has been removed or replaced by another kind, the cast gives null and nothing
    // is updated.
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
        shadow->setColor(shadowColor());
        // Qt's blur radius spans about twice the deviation a shadow radius names.
        shadow->setBlurRadius(2 * shadowRadius());
    }
}

void AccentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    applyPressScale(painter);
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    if (isEnabled()) {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        // Only the top lightens on hover, from 0.18 to 0.30 towards white; the bottom keeps the
        // pure accent colour.
        gradient.setColorAt(0, blendedColor(hex_, 0.18 + 0.12 * hoverProgress()));
        gradient.setColorAt(1, hexColor(hex_));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(Theme::control());
    }
    painter.drawRoundedRect(bounds, 9, 9);
    paintLabel(painter, bounds, isEnabled() ? hexColor(0x0B0C0D) : Theme::textTertiary());
}

double QuietButton::labelOpacity() const {
    if (!isEnabled()) {
        return 0.5;
    }
    // Follows the button's down state directly, so the label dims in one step, and this look does
    // not scale when pressed.
    return isDown() ? 0.7 : 1.0;
}

void QuietButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(labelOpacity());
    const double hover = isEnabled() ? hoverProgress() : 0;
    paintLabel(painter, QRectF(rect()), mix(Theme::textTertiary(), Theme::text(), hover));
}

} // namespace Spacewren
