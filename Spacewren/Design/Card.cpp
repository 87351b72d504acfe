/*
 * Draws a card in layers around a content widget, and a blurred glow for a path. The frame paints
 * the filled shape, the content lies on it, and a transparent child paints the stroke last; the
 * frame watches its own events to keep that child at full size and on top. The glow functions do
 * not depend on the frame and draw with the painter they are given.
 */
#include "Spacewren/Design/Card.h"

#include "Spacewren/Design/Blur.h"
#include "Spacewren/Design/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace Spacewren {

namespace {

QPainterPath cardShape(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, 12, 12);
    return path;
}

} // namespace

// The outline lies over the content, so it is a transparent child kept on top.
class CardFrame::Outline : public QWidget {
  public:
    Outline(QColor stroke, QWidget* parent) : QWidget(parent), stroke_(std::move(stroke)) {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    void setStroke(const QColor& stroke) {
        stroke_ = stroke;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(stroke_, 1));
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the half-point inset keeps it inside the widget: at
        // width 100 the path runs from 0.5 to 99.5 and the line covers 0 to 100.
        painter.drawPath(cardShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }

  private:
    QColor stroke_;
};

CardFrame::CardFrame(QWidget* content, const QColor& stroke, QWidget* parent)
    : QWidget(parent), content_(content), stroke_(stroke), outline_(new Outline(stroke, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    installEventFilter(this);
    // The layout made the content a later child than the outline, which would stack it on top.
    outline_->raise();
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(cardShape(rect()), Theme::card());
}

bool CardFrame::eventFilter(QObject* watched, QEvent* event) {
    // The outline is not in the layout, so its size has to follow the frame here. The base filter
    // returns false, so the frame still handles the event itself.
    if (watched == this && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        outline_->setGeometry(rect());
        outline_->raise();
    }
    return QWidget::eventFilter(watched, event);
}

void CardFrame::setStroke(const QColor& stroke) {
    stroke_ = stroke;
    outline_->setStroke(stroke);
}

CardFrame* card(QWidget* content, const QColor& stroke) {
    return new CardFrame(content, stroke);
}

void fillWithGlow(QPainter& painter, const QPainterPath& path, double radius, double opacity) {
    fillWithGlow(painter, path, radius, withOpacity(Theme::success(), opacity));
}

void fillWithGlow(QPainter& painter, const QPainterPath& path, double radius, const QColor& color) {
    if (path.isEmpty()) {
        return;
    }
    // A Gaussian has all but faded at three deviations, so this margin keeps the glow from being
    // cut off. A 20 by 10 path at radius 4 gets 12 points on each side: 44 by 34 points, or 88 by
    // 68 pixels at ratio 2.
    const int margin = static_cast<int>(std::ceil(radius * 3));
    const QRect bounds = path.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.translate(-bounds.topLeft());
        layerPainter.fillPath(path, color);
    }
    // The layer's painter has ended with its block before the pixels change. The blur counts in
    // pixels, so 4 points at ratio 2 become 8.
    blurImage(layer, radius * ratio);
    painter.drawImage(bounds.topLeft(), layer);
}

} // namespace Spacewren
