/*
 * Paints one symbol as a widget of fixed size. The constructor stores the look, and each paint
 * fills the tile first, if there is one, then centres the symbol's image over it.
 */
#include "Spacewren/Pages/ToolSymbol.h"

#include "Spacewren/Design/SymbolRegistry.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Spacewren {

ToolSymbol::ToolSymbol(std::string symbol, double pointSize, const QColor& color, QSize frame,
                       std::optional<Tile> tile, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), pointSize_(pointSize), color_(color), tile_(tile) {
    setFixedSize(frame);
    // Clicks go to the widget beneath, so a symbol placed on a control does not swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToolSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tile_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), tile_->radius, tile_->radius);
        painter.fillPath(path, tile_->fill);
    }
    const int side = static_cast<int>(std::ceil(pointSize_));
    const qreal ratio = devicePixelRatioF();
    const QImage image = SymbolRegistry::image(symbol_, QSize(side, side), color_, ratio);
    if (!image.isNull()) {
        // Image pixels become widget units here: 26 pixels at a ratio of 2 are drawn 13 wide,
        // which in a 14 wide frame starts at x = 0.5.
        const QSizeF drawn = QSizeF(image.size()) / ratio;
        const QPointF origin((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
        painter.drawImage(QRectF(origin, drawn), image);
    }
}

} // namespace Spacewren
