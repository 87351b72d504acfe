#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace Spacewren {

class AppModel;

// The menu-bar panel: the free space of the startup volume and a way into the main window.
class MenuBarView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int width = 340;

    MenuBarView(AppModel& model, std::function<void()> onOpen, QWidget* parent = nullptr);

  private:
    void refresh();

    AppModel& model_;
    std::function<void()> onOpen_;
    QLabel* free_;
};

} // namespace Spacewren
