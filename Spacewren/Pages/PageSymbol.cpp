/*
 * Draws a registry symbol centred in a rectangle; the widget fixes its size to the frame and
 * passes its own rectangle to the same painting function.
 */
#include "Spacewren/Pages/PageSymbol.h"

#include "Spacewren/Design/SymbolRegistry.h"

#include <QPainter>

#include <cmath>

namespace Spacewren {

void paintSymbol(QPainter& painter, const QRectF& rect, const std::string& symbol, const QColor& color,
                 double pointSize) {
    // Rounded up to whole points: 12.5 asks for 13.
    const int side = int(std::ceil(pointSize));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = SymbolRegistry::image(symbol, QSize(side, side), color, ratio);
    if (image.isNull()) {
        return;
    }
    // The image counts device pixels, so dividing by its ratio gives points: 26 pixels at ratio 2
    // take 13 points of the rectangle.
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    const QPointF origin(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2);
    painter.drawImage(QRectF(origin, size), image);
}

PageSymbol::PageSymbol(std::string symbol, const QColor& color, double pointSize, QSize frame,
                       QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), color_(color), pointSize_(pointSize), frame_(frame) {
    setFixedSize(frame_);
}

void PageSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintSymbol(painter, rect(), symbol_, color_, pointSize_);
}

} // namespace Spacewren
