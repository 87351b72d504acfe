/*
 * Fades widgets through temporary opacity effects. Fading in works on the widget itself, while
 * fading out animates a picture of it. When a fade cannot run, both return without touching the
 * widget.
 */
#include "Spacewren/Design/FadeIn.h"

#include "Spacewren/Design/FadeEffect.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Transition.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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
    // A timing that overshoots is capped at 1. The guarded pointer matters because setting another
    // effect on the widget deletes this one.
    auto* fade = new Transition(widget, 0, [guarded](double value) {
        if (guarded) {
            guarded->setOpacity(std::min(1.0, value));
        }
    });
    // The effect goes once the widget is opaque again: it would only cost drawing time.
    QObject::connect(fade, &Transition::finished, widget, [widget, guarded, fade] {
        // Removes only its own effect: a later fade may have installed another by now.
        if (guarded && widget->graphicsEffect() == guarded) {
            widget->setGraphicsEffect(nullptr);
        }
        fade->deleteLater();
    });
    fade->animate(1, timing);
}

// Call it while the widget is still visible, before hiding it; a hidden widget has no fade.
void fadeOut(QWidget* widget, double seconds) {
    QWidget* parent = widget->parentWidget();
    if (Motion::animationsSuppressed(widget) || seconds <= 0 || !widget->isVisible() || parent == nullptr) {
        return;
    }
    // Before the window's first frame nobody has seen the widget: there is nothing to fade.
    const QWindow* shown = widget->window()->windowHandle();
    if (shown == nullptr || !shown->isExposed()) {
        return;
    }
    // The snapshot is a sibling at the same place, so the widget can be hidden or deleted at once
    // while the picture fades.
    auto* ghost = new QLabel(parent);
    ghost->setObjectName(QStringLiteral("fadingOut"));
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setPixmap(widget->grab());
    ghost->setGeometry(widget->geometry());
    auto* effect = new FadeEffect(ghost);
    ghost->setGraphicsEffect(effect);
    ghost->show();
    ghost->raise();
    auto* fade =
        new Transition(ghost, 1, [effect](double value) { effect->setOpacity(std::max(0.0, value)); });
    // Deleting the picture takes its effect along, as the effect is its child.
    QObject::connect(fade, &Transition::finished, ghost, &QObject::deleteLater);
    fade->animate(0, Timing::easeInOut(seconds));
}

} // namespace Spacewren
