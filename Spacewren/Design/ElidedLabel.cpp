/*
 * Draws one line of text by hand, eliding it to the current width and optionally rolling from an
 * old text to a new one. `setText` stores both texts and starts `roll_`, whose value drives
 * repaints; `paintEvent` draws both while it runs and only the current text otherwise. Size hints
 * and drawing share the cached width of the whole text.
 */
#include "Spacewren/Design/ElidedLabel.h"

#include "Spacewren/Design/MotionPreference.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Spacewren {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode mode,
                         QWidget* parent)
    : QWidget(parent), text_(text), color_(color), mode_(mode) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTipDuration(-1);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    // A change in the middle of a roll starts over from the text that was coming in; the one
    // before it is dropped.
    previous_ = text_;
    text_ = text;
    announceTextChange(this);
    updateGeometry();
    // Nothing rolls before the window is on screen: its first frame shows the text as it is.
    const QWindow* shown = window()->windowHandle();
    if (numeric_ && !Motion::reduceMotion(this) && isVisible() && shown != nullptr && shown->isExposed()) {
        roll_.set(0);
        roll_.animate(1, Timing::spring(rollResponse_, rollDamping_, height()));
    } else {
        roll_.set(1);
    }
    update();
}

void ElidedLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void ElidedLabel::setIdealSize(bool ideal) {
    ideal_ = ideal;
    // Fixed holds the width at the size hint, while Preferred lets a layout squeeze the label down
    // to its minimum.
    setSizePolicy(ideal ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

QString ElidedLabel::shownText() const {
    return fitted(text_, QFontMetricsF(font()));
}

QString ElidedLabel::fitted(const QString& text, const QFontMetricsF& metrics, double* width) const {
    // Half a point of tolerance keeps rounding from eliding a text that just fits.
    const double room = this->width() + 0.5;
    // The label's own text usually fits whole, as its size hint already measured.
    if (&text == &text_) {
        // The address test above limits the cached width to `text_`; the outgoing text is measured
        // and elided afresh.
        if (const double natural = natural_.of(text_, font()); natural <= room) {
            if (width != nullptr) {
                *width = natural;
            }
            return text_;
        }
    }
    QString shown = metrics.elidedText(text, mode_, room);
    if (width != nullptr) {
        *width = metrics.horizontalAdvance(shown);
    }
    return shown;
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up with a point to spare: a text 80.2 wide asks for 82.
    return {static_cast<int>(std::ceil(natural_.of(text_, font()))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const {
    // An ideal-size label may not shrink at all; others may shrink until only the ellipsis is
    // left.
    if (ideal_) {
        return sizeHint();
    }
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(ellipsis_.of(QStringLiteral("…"), font()))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    // Centres the line vertically: with a height of 20, a line of 16 and an ascent of 12, the
    // baseline is at 2 + 12 = 14.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    const Qt::Alignment align = alignment_;
    auto draw = [&](const QString& text, double shift, double opacity) {
        if (opacity <= 0) {
            return;
        }
        QColor color = color_;
        color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
        painter.setPen(color);
        double shownWidth = 0;
        // The width is requested for right alignment alone; other alignments start at x = 0.
        const QString shown = fitted(text, metrics, (align & Qt::AlignRight) ? &shownWidth : nullptr);
        const double x = (align & Qt::AlignRight) ? width() - shownWidth : 0;
        painter.drawText(QPointF(x, baseline + shift), shown);
    };
    const double progress = roll_.value();
    if (roll_.isRunning()) {
        // A spring may carry the new text a little past its line before it settles.
        const double rise = metrics.height() * 0.6;
        // With a line height of 20 `rise` is 12. At progress 0.25 the old text is 3 up at opacity
        // 0.75 and the new one 9 below its line at 0.25. Past 1 the opacities are clamped, so only
        // the position overshoots.
        draw(previous_, -rise * progress, std::clamp(1 - progress, 0.0, 1.0));
        draw(text_, rise * (1 - progress), std::clamp(progress, 0.0, 1.0));
    } else {
        draw(text_, 0, 1);
    }
}

} // namespace Spacewren
