#include "Spacewren/Shell/FirstFrameWatch.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace Spacewren {

namespace {

// Watches the window's platform window for its first exposure: the widgets are drawn and flushed to the
// screen while that event is handled. Paint events alone do not tell: a widget grabbed into a picture (a
// fade's snapshot) is painted before the window is on the screen.
class Watch : public QObject {
  public:
    Watch(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
        window->windowHandle()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // Queued: it runs once this exposure has been drawn.
            QTimer::singleShot(0, parent(), std::move(then_));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> then_;
};

} // namespace

void watchFirstFrame(QWidget* window, std::function<void()> then) {
    if (window->windowHandle() == nullptr) {
        // Not on a screen yet: nothing to wait for.
        QTimer::singleShot(0, window, std::move(then));
        return;
    }
    new Watch(window, std::move(then));
}

} // namespace Spacewren
