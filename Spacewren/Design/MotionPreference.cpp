/*
 * Stores the motion switches as dynamic properties on a root widget and finds them again by
 * walking up from a view, so views need no link to the preference itself.
 */
#include "Spacewren/Design/MotionPreference.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

namespace Spacewren {

namespace {

// Like an environment value: the nearest widget up the parent chain that carries the property decides.
bool inherited(const QWidget* widget, const char* property) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        QVariant value = w->property(property);
        // Validity is tested, not truth: a nearer mark of false overrides an ancestor's true.
        if (value.isValid()) {
            return value.toBool();
        }
    }
    return false;
}

constexpr const char* reduceMotionProperty = "spacewrenReduceMotion";
constexpr const char* suppressProperty = "spacewrenSuppressAnimations";

} // namespace

void MotionPreference::apply(QWidget* root) const {
    // False is written too, so that a later call can clear an earlier mark.
    root->setProperty(reduceMotionProperty, reduceMotion());
    root->setProperty(suppressProperty, suppressAnimations());
    root->update();
}

namespace Motion {

bool reduceMotion(const QWidget* widget) {
    return inherited(widget, reduceMotionProperty);
}

bool animationsSuppressed(const QWidget* widget) {
    return inherited(widget, suppressProperty);
}

// Reduced motion alone leaves the length unchanged: 0.15 s still gives 150.
int duration(const QWidget* widget, double seconds) {
    if (animationsSuppressed(widget)) {
        return 0;
    }
    return static_cast<int>(std::lround(seconds * 1000.0));
}

} // namespace Motion

} // namespace Spacewren
