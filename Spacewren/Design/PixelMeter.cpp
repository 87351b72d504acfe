#include "Spacewren/Design/PixelMeter.h"

#include "Spacewren/Design/AccessibleRows.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Spacewren {

PixelMeter::PixelMeter(double fraction, const QColor& color, QWidget* parent)
    : QWidget(parent), fraction_(fraction), color_(color) {
    setFixedSize(sizeHint());
    hideFromAccessibility(this);
    setFocusPolicy(Qt::NoFocus);
}

int PixelMeter::litCells(double fraction) {
    if (!(fraction > 0)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::ceil(cells * std::min(fraction, 1.0)), 1.0, double(cells)));
}

void PixelMeter::setFraction(double fraction) {
    fraction_ = fraction;
    update();
}

void PixelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(0, (height() - 9) / 2.0), fraction_, color_);
}

namespace {

// Draws the cells, `lit` of them in `color`, with their top-left at `origin`.
void drawCells(QPainter& painter, QPointF origin, int lit, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < PixelMeter::cells; ++i) {
        painter.setBrush(i < lit ? color : QColor::fromRgbF(1, 1, 1, 0.07f));
        painter.drawRoundedRect(QRectF(origin.x() + i * 4.5, origin.y(), 3, 9), 0.75, 0.75);
    }
    painter.restore();
}

// A meter as drawn at a scale and at a place within a device pixel: what it shows and where within the pixel
// are its key, so that a copy matches drawing it anew pixel for pixel.
struct MeterKey {
    int lit = 0;
    QRgba64 color;
    qreal scale = 1;
    qreal ratio = 1; // the device's pixel ratio
    qreal x = 0;
    qreal y = 0;

    bool operator<(const MeterKey& other) const {
        return std::tuple(lit, quint64(color), scale, ratio, x, y) <
               std::tuple(other.lit, quint64(other.color), other.scale, other.ratio, other.x, other.y);
    }
};

const QImage& meterImage(const MeterKey& key) {
    // A long list shows a handful of meters in a few colours; the rest are copies.
    static std::map<MeterKey, QImage> images;
    if (auto found = images.find(key); found != images.end()) {
        return found->second;
    }
    if (images.size() >= 512) {
        images.clear();
    }
    const QSize size(static_cast<int>(std::ceil(62 * key.scale)) + 2,
                     static_cast<int>(std::ceil(9 * key.scale)) + 2);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(key.x, key.y);
        painter.scale(key.scale, key.scale);
        drawCells(painter, QPointF(0, 0), key.lit, QColor::fromRgba64(key.color));
    }
    image.setDevicePixelRatio(key.ratio);
    return images.emplace(key, std::move(image)).first->second;
}

} // namespace

void PixelMeter::paint(QPainter& painter, QPointF origin, double fraction, const QColor& color) {
    const int lit = litCells(fraction);
    // Painted from a copy where the copy lands on the same device pixels as the cells would: no rotation or
    // uneven scale, plain blending, on the main thread (the copies are shared there).
    const QTransform device = painter.deviceTransform();
    const QCoreApplication* application = QCoreApplication::instance();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || !(device.m11() > 0) ||
        painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        application == nullptr || QThread::currentThread() != application->thread()) {
        drawCells(painter, origin, lit, color);
        return;
    }
    const QPointF at = device.map(origin);
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    painter.save();
    // What stays of the device transform without the world's: the scale for the screen's pixel ratio and the
    // widget's place in the window it is drawn into.
    painter.resetTransform();
    const QTransform base = painter.deviceTransform();
    if (base.type() > QTransform::TxScale || base.m11() != base.m22() || !(base.m11() > 0)) {
        painter.restore();
        drawCells(painter, origin, lit, color);
        return;
    }
    const QImage& image =
        meterImage({lit, color.rgba64(), device.m11(), base.m11(), at.x() - whole.x(), at.y() - whole.y()});
    painter.drawImage(base.inverted().map(whole), image);
    painter.restore();
}

} // namespace Spacewren
