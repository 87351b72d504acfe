/*
 * Draws a title that gives up size, then text, to stay inside its box. layoutFor() is a pure
 * function that picks a scale and the lines, and paintEvent() applies that scale to the painter,
 * so measuring is done in the full-size font throughout. sizeHint() asks for the whole text on one
 * line; a layout that grants less width is what sets the wrapping, shrinking and eliding in
 * motion.
 */
#include "Spacewren/Design/FittingLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Spacewren {

namespace {

// The scale lost between one attempt and the next, for wrapped text and single words alike.
constexpr double step = 0.025;

// Greedy word wrap of `text` at `width`; a word wider than the line gets a line of its own.
QStringList wrapped(const QString& text, const QFontMetricsF& metrics, double width) {
    // An empty line accepts its word without measuring it, so a result can be wider than asked and
    // callers check it with fitsWidth(). Runs of spaces collapse to one.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines;
}

bool fitsWidth(const QStringList& lines, const QFontMetricsF& metrics, double width) {
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > width) {
            return false;
        }
    }
    return true;
}

} // namespace

FittingLabel::Layout FittingLabel::layoutFor(const QString& text, const QFont& font, double width,
                                             double height) {
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width) {
        return {1, {text}};
    }
    // Shrinking is done by scaling the painter, so the text is measured at full size against a larger box.
    if (text.contains(QLatin1Char(' '))) {
        // The largest scale that passes wins, so two lines at full size come before one shrunk
        // line. The 1e-9 keeps rounding in the repeated subtraction from skipping the 0.8 step.
        // With a line spacing of 16 and a height of 28, two lines need 32: 0.9 offers 31.6 and
        // fails, 0.875 offers 32.5 and passes if the width fits too.
        for (double scale = 1; scale >= 0.8 - 1e-9; scale -= step) {
            const QStringList lines = wrapped(text, metrics, width / scale);
            if (lines.size() <= 2 && fitsWidth(lines, metrics, width / scale) &&
                lines.size() * metrics.lineSpacing() <= height / scale + 0.5) {
                return {scale, lines};
            }
        }
        const double scale = 0.8;
        QStringList lines = wrapped(text, metrics, width / scale);
        // Everything after the first line is joined into the second, so lines A, B, C become A and
        // "B C" before eliding.
        if (lines.size() > 2) {
            lines = {lines.first(), lines.mid(1).join(QLatin1Char(' '))};
        }
        for (QString& line : lines) {
            line = metrics.elidedText(line, Qt::ElideRight, width / scale);
        }
        return {scale, lines};
    }
    // A word of width 110 in a box of 100 ends at 0.9: 100 / 0.925 is 108.1, still too narrow, and
    // 100 / 0.9 is 111.1.
    for (double scale = 1; scale >= 0.7 - 1e-9; scale -= step) {
        if (metrics.horizontalAdvance(text) <= width / scale) {
            return {scale, {text}};
        }
    }
    return {0.7, {metrics.elidedText(text, Qt::ElideRight, width / 0.7)}};
}

FittingLabel::FittingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void FittingLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    // The text is replaced before this, so accessibleText() already returns the new one when the
    // change is announced.
    announceTextChange(this);
    updateGeometry();
    update();
}

void FittingLabel::setColor(const QColor& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    update();
}

void FittingLabel::setLabelFont(const QFont& font) {
    if (font == font_) {
        return;
    }
    font_ = font;
    updateGeometry();
    update();
}

QSize FittingLabel::sizeHint() const {
    const QFontMetricsF metrics(font_);
    // Rounded up plus one spare pixel, so a label given its hint passes the one-line test in
    // paintEvent(): 80.2 asks for 82.
    return {static_cast<int>(std::ceil(natural_.of(text_, font_))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize FittingLabel::minimumSizeHint() const {
    return {10, static_cast<int>(std::ceil(QFontMetricsF(font_).height()))};
}

void FittingLabel::paintEvent(QPaintEvent*) {
    // Most titles fit on one line at full size, as their size hint already measured.
    const Layout layout = natural_.of(text_, font_) <= width() ? Layout{1, {text_}} : currentLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font_);
    painter.setPen(color_);
    const QFontMetricsF metrics(font_);
    const double block = (layout.lines.size() - 1) * metrics.lineSpacing() + metrics.height();
    // With the origin at mid-height before scaling, the block shrinks towards the vertical centre
    // and the left edge. Two lines with spacing 16, height 15 and ascent 12 make a block of 31,
    // with baselines at -3.5 and 12.5.
    painter.translate(0, height() / 2.0);
    painter.scale(layout.scale, layout.scale);
    double y = -block / 2 + metrics.ascent();
    for (const QString& line : layout.lines) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

} // namespace Spacewren
