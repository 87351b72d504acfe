#include "Spacewren/Shell/FirstFrameWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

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

// Waits for the X server's answer to a request sent after the frame: the server handles requests in order, so
// by then it has drawn the frame. The answer is read by the toolkit's own reader thread; this only looks for
// it, at a short interval, on the main thread.
class ServerAnswer : public QObject {
  public:
    ServerAnswer(QObject* owner, xcb_connection_t* connection, std::function<void()> then)
        : QObject(owner), connection_(connection), then_(std::move(then)),
          sequence_(xcb_get_input_focus(connection).sequence) {
        xcb_flush(connection_);
        poll_.setInterval(1);
        connect(&poll_, &QTimer::timeout, this, &ServerAnswer::check);
        poll_.start();
    }

    ~ServerAnswer() override {
        if (!answered_) {
            xcb_discard_reply(connection_, sequence_);
        }
    }

  private:
    void check() {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // A broken connection answers at once (with nothing): the frame will not come any later.
        if (xcb_poll_for_reply(connection_, sequence_, &reply, &error) == 0 &&
            xcb_connection_has_error(connection_) == 0) {
            return;
        }
        std::free(reply);
        std::free(error);
        answered_ = true;
        poll_.stop();
        auto then = std::move(then_);
        deleteLater();
        then();
    }

    xcb_connection_t* connection_;
    std::function<void()> then_;
    unsigned int sequence_;
    bool answered_ = false;
    QTimer poll_;
};

} // namespace

void waitForWindowSystem() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        QGuiApplication::sync();
        return;
    }
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void watchFirstFrame(QWidget* window, std::function<void()> then) {
    if (window->windowHandle() == nullptr) {
        // Not on a screen yet: nothing to wait for.
        QTimer::singleShot(0, window, std::move(then));
        return;
    }
    new Watch(window, std::move(then));
}

void watchFirstFrameTaken(QWidget* window, std::function<void()> then) {
    QPointer<QWidget> guarded = window;
    watchFirstFrame(window, [guarded, then = std::move(then)]() mutable {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (guarded == nullptr || x11 == nullptr || x11->connection() == nullptr) {
            then();
            return;
        }
        new ServerAnswer(guarded, x11->connection(), std::move(then));
    });
}

} // namespace Spacewren
