#pragma once

#include <QWidget>

class QListWidget;

namespace Spacewren {

class AppModel;

// The section list beside the pages: one row per offered section, choosing one selects it in the model.
class SidebarView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int width = 268;

    explicit SidebarView(AppModel& model, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }

  private:
    void refresh();

    AppModel& model_;
    QListWidget* list_;
};

} // namespace Spacewren
