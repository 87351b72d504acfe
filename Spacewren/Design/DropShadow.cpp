/*
 * Paints a blurred rounded rectangle beneath a panel and keeps it in step by filtering the panel's
 * events. Each relevant event leads to `follow()`, which sets place, visibility and stacking;
 * painting then reuses a cached image unless the size in pixels has changed.
 */
#include "Spacewren/Design/DropShadow.h"

#include "Spacewren/Design/Blur.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Spacewren {

// The shadow shares the panel's parent, so the panel's geometry can be used unconverted and the
// two can be stacked as siblings.
DropShadow::DropShadow(QWidget* panel, QColor color, double radius, double corner, QPointF offset)
    : QWidget(panel->parentWidget()), panel_(panel), color_(std::move(color)), radius_(radius),
      corner_(corner), offset_(offset) {
    setObjectName(panel->objectName() + QStringLiteral("Shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    panel->installEventFilter(this);
    connect(panel, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

// For a radius of 20 the deviation is 10, so this gives 30 + 1 = 31 points on each side.
int DropShadow::margin() const {
    // Three deviations hold all of the blur that shows.
    return static_cast<int>(std::ceil(radius_ * 1.5)) + 1;
}

void DropShadow::setOpacity(double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity != opacity_) {
        opacity_ = opacity;
        update();
    }
}

void DropShadow::follow() {
    // The panel can already be gone while the deferred deletion of the shadow is still pending.
    if (panel_ == nullptr) {
        return;
    }
    const int m = margin();
    const QPoint shift = offset_.toPoint();
    setGeometry(panel_->geometry().adjusted(-m, -m, m, m).translated(shift));
    setVisible(panel_->isVisible());
    // Repeated on each call, because raising the panel would otherwise leave the shadow behind
    // other siblings.
    stackUnder(panel_);
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0 || width() <= 0 || height() <= 0) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Compared in device pixels, so a move to a screen with another scale also makes a new image,
    // while fading does not.
    if (image_.size() != pixels) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        {
            QPainter painter(&image_);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(ratio, ratio);
            const int m = margin();
            QPainterPath shape;
            // Shrinking by the margin restores the panel's own size; the offset is absent here
            // because the whole widget is shifted.
            shape.addRoundedRect(QRectF(rect()).adjusted(m, m, -m, -m), corner_, corner_);
            painter.fillPath(shape, color_);
        }
        // A shadow's radius is about two deviations of its blur.
        blurImage(image_, radius_ / 2 * ratio);
        image_.setDevicePixelRatio(ratio);
        ++renders_;
    }
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawImage(QPointF(0, 0), image_);
}

} // namespace Spacewren
