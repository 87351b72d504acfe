#pragma once

#include <QObject>

#include <functional>

namespace Spacewren {

class AppModel;

// Holds the application's quit back while the model's work runs (a removal, emptying the Trash, a put back):
// that work is never cut off in the middle of an item, and while it ends the application keeps answering
// later launches. A quit asked for meanwhile (a menu, closing the last window, SIGTERM) takes the application
// off the screen at once, stops a removal as Stop does (after the items it is removing), and quits once the
// work is over; a launch that brings the window back before then keeps the application running.
class QuitAfterWork : public QObject {
    Q_OBJECT

  public:
    // Watches the application's quits. `hide` takes the application's windows off the screen; `quit` quits
    // for good once the work is over.
    QuitAfterWork(AppModel& model, std::function<void()> hide, std::function<void()> quit,
                  QObject* parent = nullptr);
    ~QuitAfterWork() override;

    // Whether a quit waits for the work to end.
    bool isWaiting() const { return waiting_; }
    // The window was asked for again: the application stays.
    void cancel();

  signals:
    void waitingChanged(bool waiting);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setWaiting(bool waiting);
    // Once the work is over, quits; a removal that began meanwhile is stopped too.
    void check();

    AppModel& model_;
    std::function<void()> hide_;
    std::function<void()> quit_;
    bool waiting_ = false;
    bool leaving_ = false;
};

} // namespace Spacewren
