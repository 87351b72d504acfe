// The yardstick of the first-window benchmark: a bare Qt window of the main window's size that ends the
// process once its first frame is on the screen, as `spacewren` does with SPACEWREN_BENCH_FIRST_FRAME set.
#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class BareWindow : public QWidget {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, [] {
                QGuiApplication::sync();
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
