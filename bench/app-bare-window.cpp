// The yardstick of the first-window benchmark: a bare Qt window of the main window's size that ends the
// process once its first frame is on the screen, as `spacewren` does with SPACEWREN_BENCH_FIRST_FRAME set.
#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

// As `spacewren` ends the benchmark: one round trip to the X server, which handles requests in order, so the
// frame is drawn when it answers; no event is handled meanwhile.
void waitForServer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        QGuiApplication::sync();
        return;
    }
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

class BareWindow : public QWidget {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, [] {
                waitForServer();
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
    }

  private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1120, 740);
    window.show();
    return QApplication::exec();
}
