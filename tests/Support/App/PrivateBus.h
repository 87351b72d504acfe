#pragma once

#include "Support/TempDir.h"

#include <QProcess>
#include <QString>

namespace TestSupport {

// A session bus of the test's own: a dbus-daemon on a socket in a temporary folder, with a configuration
// that lets every connection own any name. Stopped when destroyed.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon could not be started.
    const QString& address() const { return address_; }

    // Drops the connection named `name` and waits until Qt's D-Bus thread has done with it: the thread
    // deletes a dropped connection later, and one it still deletes while the test goes on (or while the
    // application object goes at the end) races with it. Drop what uses the connection first.
    static void endConnection(const QString& name);

  private:
    TempDir dir_;
    QProcess daemon_;
    QString address_;
};

} // namespace TestSupport
