#pragma once

#include <QWidget>

namespace Spacewren {

class AppModel;
class HistoryPage;

// The history section as the main window shows it: a HistoryPage over the model's history, built anew (at
// the same scroll position) whenever the history, the put-back set, the weekly sums or the freed total
// change.
class HistoryPageHost : public QWidget {
    Q_OBJECT

  public:
    explicit HistoryPageHost(AppModel& model, QWidget* parent = nullptr);

    HistoryPage* page() const { return page_; }

    // The page for the model's values: its history without companion entries, the put-back set, whether the
    // history reached its limit, the freed figures, and actions that load 500 older entries, open the Trash
    // and put an entry back.
    static HistoryPage* makeHistoryPage(AppModel& model);

  private:
    void rebuild();

    AppModel& model_;
    HistoryPage* page_ = nullptr;
    bool rebuildQueued_ = false;
};

} // namespace Spacewren
