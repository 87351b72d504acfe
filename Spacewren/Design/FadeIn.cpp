#include "Spacewren/Design/FadeIn.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Transition.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

namespace Spacewren {

void fadeIn(QWidget* widget, double seconds) {
    fadeIn(widget, Timing::easeInOut(seconds));
}

void fadeIn(QWidget* widget, const Timing& timing) {
    if (Motion::animationsSuppressed(widget) || timing.length() <= 0 || !widget->isVisible()) {
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    QPointer<QGraphicsOpacityEffect> guarded(effect);
    auto* fade = new Transition(widget, 0, [guarded](double value) {
        if (guarded) {
            guarded->setOpacity(std::min(1.0, value));
        }
    });
    // The effect goes once the widget is opaque again: it would only cost drawing time.
    QObject::connect(fade, &Transition::finished, widget, [widget, guarded, fade] {
        if (guarded && widget->graphicsEffect() == guarded) {
            widget->setGraphicsEffect(nullptr);
        }
        fade->deleteLater();
    });
    fade->animate(1, timing);
}

} // namespace Spacewren
