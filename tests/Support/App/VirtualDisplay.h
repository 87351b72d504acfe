#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

namespace TestSupport {

// An X display of the test's own (Xvfb, with no tray of either kind on it); empty when it cannot start.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) {
            return;
        }
        // Without -noreset the server resets when its last client leaves, and a client that connects during
        // the reset is refused: a test that stops one application and starts the next would race it.
        server_.start(xvfb,
                      {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
        if (!server_.waitForStarted(30'000) ||
            !QTest::qWaitFor([this] { return server_.canReadLine(); }, 30'000)) {
            return;
        }
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) {
            name_ = ":" + QString::fromLatin1(number);
        }
    }
    ~VirtualDisplay() {
        server_.terminate();
        server_.waitForFinished(30'000);
    }
    const QString& name() const { return name_; }
    // Whether a window of that title stands on the display now, as the window tree lists it.
    bool showsWindow(const QByteArray& title) const {
        QProcess windows;
        windows.start("xwininfo", {"-display", name_, "-root", "-tree"});
        windows.waitForFinished(30'000);
        return windows.readAllStandardOutput().contains(title);
    }

  private:
    QProcess server_;
    QString name_;
};

} // namespace TestSupport
