#pragma once

#include "Spacewren/Shell/LaunchArguments.h"
#include "Spacewren/Shell/MainView.h"

#include <QMainWindow>

class QAction;
class QMenu;

namespace Spacewren {

class AppModel;

// The one main window: `MainView` with the application's menus. Closing it only hides it; the application
// decides whether to go on running.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int defaultWidth = MainView::defaultWidth;
    static constexpr int defaultHeight = MainView::defaultHeight;

    MainWindow(AppModel& model, const LaunchArguments& arguments, QWidget* parent = nullptr);

    MainView& mainView() const { return *view_; }
    QAction& checkForUpdatesAction() const { return *checkForUpdates_; }
    QAction& quitAction() const { return *quit_; }
    QAction& rescanAction() const { return *rescan_; }
    QAction& stopAction() const { return *stop_; }
    QAction& showWelcomeAction() const { return *showWelcome_; }
    QMenu& goMenu() const { return *goMenu_; }

  signals:
    // The user closed the window (it is only hidden).
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void refreshCommands();

    AppModel& model_;
    MainView* view_;
    QAction* checkForUpdates_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* rescan_ = nullptr;
    QAction* stop_ = nullptr;
    QAction* showWelcome_ = nullptr;
    QMenu* goMenu_ = nullptr;
};

} // namespace Spacewren
