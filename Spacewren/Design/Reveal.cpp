/*
 * Animates widgets in and out by driving a graphics effect, and in reveal also the height cap,
 * from a Transition's value. Both functions set the starting state first, start the motion last
 * and remove the effect when it finishes. A reveal's transition is a named child of its widget,
 * which is how a later call finds one still under way.
 */
#include "Spacewren/Design/Reveal.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Transition.h"

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {

constexpr const char* revealName = "spacewrenReveal";

// Draws what it is set on at an opacity and a scale about its centre.
class FadeScaleEffect : public QGraphicsEffect {
  public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(double opacity, double scale) {
        opacity_ = opacity;
        scale_ = scale;
        update();
    }

  protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
        // The pixmap counts device pixels: 200 across at a ratio of 2 is 100 logical units.
        const QSizeF size = QSizeF(source.size()) / source.devicePixelRatioF();
        const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
        painter->save();
        painter->setOpacity(painter->opacity() * std::clamp(opacity_, 0.0, 1.0));
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Moving the centre to the origin and back keeps it fixed while the rest scales around it.
        painter->translate(centre);
        painter->scale(scale_, scale_);
        painter->translate(-centre);
        painter->drawPixmap(offset, source);
        painter->restore();
    }

  private:
    double opacity_ = 1;
    double scale_ = 1;
};

} // namespace

void reveal(QWidget* widget, bool open, const Timing& timing) {
    // A change in the middle of another ends that one first.
    if (auto* running = widget->findChild<Transition*>(revealName, Qt::FindDirectChildrenOnly)) {
        running->set(running->target());
        // Deleting emits destroyed, which runs the earlier call's restore, so the limits read
        // below are the widget's own and not the animated ones.
        delete running;
    }
    if (Motion::animationsSuppressed(widget) || timing.length() <= 0 || widget->isVisible() == open ||
        widget->parentWidget() == nullptr || !widget->parentWidget()->isVisible()) {
        widget->setVisible(open);
        return;
    }
    const int minimum = widget->minimumHeight();
    const int maximum = widget->maximumHeight();
    // Opening aims for the size hint within the limits: a hint of 50 with a minimum of 60 gives
    // 60.
    const int height =
        open ? std::min(maximum, std::max(minimum, widget->sizeHint().height())) : widget->height();
    auto* fade = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(fade);
    // A minimum left in place would keep the height from closing to zero.
    widget->setMinimumHeight(0);
    QPointer<QWidget> guarded(widget);
    auto* motion = new Transition(widget, open ? 0 : 1, [guarded, fade, height](double shown) {
        if (!guarded) {
            return;
        }
        fade->setOpacity(std::clamp(shown, 0.0, 1.0));
        // With a height of 80, a value of 0.25 caps the widget at 20. Values above 1 raise the cap
        // further, while the opacity stays at 1.
        guarded->setMaximumHeight(static_cast<int>(std::lround(height * std::max(0.0, shown))));
    });
    motion->setObjectName(revealName);
    // At the end the widget is itself again, shown or hidden, with its own height limits.
    auto restore = [guarded, minimum, maximum, open] {
        if (guarded) {
            guarded->setGraphicsEffect(nullptr);
            guarded->setMinimumHeight(minimum);
            guarded->setMaximumHeight(maximum);
            guarded->setVisible(open);
        }
    };
    QObject::connect(motion, &Transition::finished, widget, [restore, motion] {
        restore();
        motion->deleteLater();
    });
    // Covers a motion deleted before it finishes; after a normal finish it repeats the same
    // restore.
    QObject::connect(motion, &QObject::destroyed, widget, restore);
    if (open) {
        // Set before show(), so the widget does not first appear at full size.
        fade->setOpacity(0);
        widget->setMaximumHeight(0);
        widget->show();
    }
    motion->animate(open ? 1 : 0, timing);
}

void fadeScaleIn(QWidget* widget, double fromScale, const Timing& timing) {
    if (Motion::animationsSuppressed(widget) || timing.length() <= 0) {
        return;
    }
    auto* effect = new FadeScaleEffect(widget);
    effect->set(0, fromScale);
    widget->setGraphicsEffect(effect);
    QPointer<FadeScaleEffect> guarded(effect);
    auto* motion = new Transition(widget, 0, [guarded, fromScale](double shown) {
        if (guarded) {
            // From a scale of 0.8, halfway gives 0.8 + 0.2 * 0.5 = 0.9.
            guarded->set(shown, fromScale + (1 - fromScale) * shown);
        }
    });
    QObject::connect(motion, &Transition::finished, widget, [widget, guarded, motion] {
        // An effect put on the widget in the meantime is left alone.
        if (guarded && widget->graphicsEffect() == guarded) {
            widget->setGraphicsEffect(nullptr);
        }
        motion->deleteLater();
    });
    motion->animate(1, timing);
}

} // namespace Spacewren
