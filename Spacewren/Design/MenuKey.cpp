/*
 * Installs one application-wide event filter that turns Shift+F10 into a keyboard context-menu
 * event for the focused widget.
 */
#include "Spacewren/Design/MenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace Spacewren::MenuKey {

namespace {

class Listener : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Qt hands a key press to the window object before the widget; taking only widgets keeps
        // one press from being handled twice.
        if (event->type() != QEvent::KeyPress || !object->isWidgetType()) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but a further modifier, as in Ctrl+Shift+F10, lets the key
        // pass untouched.
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) {
            return false;
        }
        QWidget* focus = QApplication::focusWidget();
        // While a popup is open the key stays with it, so no second menu opens on top.
        if (focus == nullptr || QApplication::activePopupWidget() != nullptr) {
            return false;
        }
        // Where and to whom the Menu key sends it: the focused control, at its cursor's place.
        const QPoint point = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, point, focus->mapToGlobal(point),
                               key->modifiers());
        QApplication::sendEvent(focus, &menu);
        return true;
    }
};

} // namespace

void install() {
    // The static runs its initializer once, so a repeated call adds no second filter; `qApp` owns
    // the listener.
    static Listener* listener = [] {
        auto* made = new Listener(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    (void)listener;
}

} // namespace Spacewren::MenuKey
