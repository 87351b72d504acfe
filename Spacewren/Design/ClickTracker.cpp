/*
 * Turns a view's press and release events into clicks, with one flag carried between them.
 */
#include "Spacewren/Design/ClickTracker.h"

#include <QMouseEvent>
#include <QWidget>

namespace Spacewren {

void ClickTracker::press(const QMouseEvent& event) {
    pressed_ = event.button() == Qt::LeftButton;
}

bool ClickTracker::release(const QMouseEvent& event, bool overTarget) {
    const bool click = pressed_ && event.button() == Qt::LeftButton && overTarget;
    pressed_ = false;
    return click;
}

bool ClickTracker::release(const QMouseEvent& event, const QWidget& widget) {
    // The position is rounded first: in a view 100 wide, x = 99.6 becomes 100 and is outside.
    return release(event, widget.rect().contains(event.position().toPoint()));
}

} // namespace Spacewren
