#pragma once

#include <QObject>

class QSocketNotifier;

namespace Spacewren {

// Quits the application's event loop on SIGTERM, SIGINT and SIGHUP (the terminal or the session that started
// it went away: a logout). The handler only writes a byte into a pipe; the quit itself happens on the main
// thread, where the byte is read.
class QuitOnSignal : public QObject {
    Q_OBJECT

  public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

  signals:
    void received(int signal);

  private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Spacewren
