#pragma once

#include <QWidget>

#include <functional>

class QStackedLayout;

namespace Spacewren {

// The body of a list page: the page's list, or in its place one state view (a stopped scan, a scan running,
// nothing found), built anew whenever the page's state changes.
class ListPageBody : public QWidget {
    Q_OBJECT

  public:
    explicit ListPageBody(QWidget* list, QWidget* parent = nullptr);

    // Shows the list when `make` is empty, else the view `make` builds; nothing changes while `state` stays.
    void show(int state, const std::function<QWidget*()>& make);
    // Passes the model's working flag to a stopped-scan view, whose Rescan waits for the work.
    void setWorking(bool working);

    int state() const { return state_; }
    // The state view shown; null while the list shows.
    QWidget* stateView() const { return view_; }

  private:
    QStackedLayout* stack_;
    QWidget* list_;
    QWidget* view_ = nullptr;
    int state_ = -1;
};

} // namespace Spacewren
