#include "Spacewren/Design/FadeIn.h"

#include "Spacewren/Design/MotionPreference.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace Spacewren {

void fadeIn(QWidget* widget, double seconds) {
    const int duration = Motion::duration(widget, seconds);
    if (duration <= 0 || !widget->isVisible()) {
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(duration);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The effect goes once the widget is opaque again: it would only cost drawing time.
    QObject::connect(animation, &QPropertyAnimation::finished, widget,
                     [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start();
}

} // namespace Spacewren
