/*
 * Paints a registry symbol centred in a widget of fixed size, asking for the image on each paint
 * at the current device pixel ratio and leaving the caching to the registry.
 */
#include "Spacewren/Design/SymbolView.h"

#include "Spacewren/Design/SymbolRegistry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Spacewren {

SymbolView::SymbolView(std::string symbol, double size, const QColor& color, double frameWidth,
                       QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), size_(size), color_(color),
      frameWidth_(std::max(frameWidth, size)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks and hover go to the widget underneath, such as a button this symbol sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

QSize SymbolView::sizeHint() const {
    return {static_cast<int>(std::ceil(frameWidth_)), static_cast<int>(std::ceil(size_))};
}

void SymbolView::paintEvent(QPaintEvent*) {
    const int side = static_cast<int>(std::ceil(size_));
    const QImage image = SymbolRegistry::image(symbol_, QSize(side, side), color_, devicePixelRatioF());
    if (image.isNull()) {
        return;
    }
    QPainter painter(this);
    // Back from pixels to points: 40 pixels at ratio 2 take up 20.
    const QSizeF shown = QSizeF(image.size()) / image.devicePixelRatio();
    painter.drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), image);
}

} // namespace Spacewren
