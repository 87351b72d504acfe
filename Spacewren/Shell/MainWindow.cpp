/*
 * Wraps the main view in a window and gives it a menu bar whose items act on the model, the
 * updater or the application. The constructor installs the view, builds the menus and then sizes
 * the window. From then on, signals from the model and the updater lead back to one refresh that
 * enables or disables the commands.
 */
#include "Spacewren/Shell/MainWindow.h"

#include "Spacewren/Design/Mnemonic.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/UpdateCheckAlert.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QShortcut>

namespace Spacewren {

MainWindow::MainWindow(AppModel& model, const LaunchArguments& arguments, QWidget* parent)
    : QMainWindow(parent), model_(model), view_(new MainView(model, arguments)) {
    // The tray code looks for this name among the top-level widgets to add its panel action to the
    // window's first menu, so the application's menu must stay first.
    setObjectName(QStringLiteral("main"));
    setWindowTitle(tr("Spacewren"));
    setCentralWidget(view_);
    // Has to run before the resize, which reads the filled menu bar's height.
    buildMenus();
    // The default size is the content's; the menu bar comes on top of it.
    resize(defaultWidth, defaultHeight + menuBar()->sizeHint().height());
}

void MainWindow::buildMenus() {
    // Linux has no application menu: its items get a menu of their own, named after the application.
    QMenu* app = menuBar()->addMenu(tr("Spacewren"));
    SoftwareUpdater& updater = SoftwareUpdater::shared();
    // A check asked for here answers here, in an alert over this window.
    checkForUpdates_ = app->addAction(tr("Check for Updates…"), this,
                                      [this, &updater] { UpdateCheckAlert::check(updater, this); });
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, this, &MainWindow::refreshCommands);
    app->addSeparator();
    quit_ = app->addAction(tr("Quit Spacewren"), qApp, &QCoreApplication::quit);
    quit_->setShortcut(QKeySequence::Quit);

    QMenu* file = menuBar()->addMenu(tr("File"));
    rescan_ = file->addAction(tr("Rescan"), &model_, &AppModel::startScan);
    rescan_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    stop_ = file->addAction(tr("Stop"), &model_, &AppModel::stopWork);
    stop_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));

    goMenu_ = menuBar()->addMenu(tr("Go"));
    const auto offered = sections(model_.engine().distribution());
    // The first nine sections get Ctrl+digit: index 0 gives Ctrl+1 and index 8 gives Ctrl+9. A
    // tenth gets no shortcut, as there is no single digit key after 9.
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const AppSection section = offered[i];
        QAction* item = goMenu_->addAction(Mnemonic::escaped(title(section)), &model_,
                                           [this, section] { model_.select(section); });
        item->setData(static_cast<int>(section));
        if (i < 9) {
            item->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        }
    }

    QMenu* help = menuBar()->addMenu(tr("Help"));
    showWelcome_ =
        help->addAction(tr("Show Welcome…"), &model_, [this] { model_.setOnboarding(Onboarding::full); });

    // Alt+letter opens a menu or takes an item; F10 opens the first menu, as desktop applications do.
    Mnemonic::assign(*menuBar());
    auto* firstMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(firstMenu, &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty()) {
            menuBar()->setActiveAction(menus.front());
        }
    });

    // The list has one element type, so a signal added here needs the same signature as the
    // others.
    for (auto changed : {&AppModel::isScanningChanged, &AppModel::isWorkingChanged, &AppModel::isBusyChanged,
                         &AppModel::onboardingChanged}) {
        connect(&model_, changed, this, &MainWindow::refreshCommands);
    }
    // Sets the initial states; the actions it dereferences must all exist by now.
    refreshCommands();
}

// The base class settles first whether the close is accepted; a refused close emits nothing.
void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        emit closed();
    }
}

void MainWindow::refreshCommands() {
    checkForUpdates_->setEnabled(SoftwareUpdater::shared().canCheckForUpdates());
    rescan_->setEnabled(!model_.isScanning() && !model_.isWorking());
    stop_->setEnabled(model_.isBusy());
    // Disabled while an onboarding is set, so choosing the item also disables it until that
    // onboarding ends.
    showWelcome_->setEnabled(!model_.onboarding());
}

} // namespace Spacewren
