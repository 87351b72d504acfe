#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Shell/EmptyTrashDialog.h"
#include "Spacewren/Shell/MenuBarExtra.h"
#include "Spacewren/Shell/MenuBarView.h"
#include "Spacewren/Shell/MiniAccent.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>

using namespace Spacewren;

namespace {

TEST(MenuBarPopup, OpensBesideTheIconInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(340, 600);
    struct Case {
        const char* where;
        QRect icon;
        QPoint at;
    };
    const Case cases[] = {
        // A tray at the top: below the icon, centred on it.
        {"top middle", {900, 4, 22, 22}, {910 - 170, 30}},
        // Near the right edge: pushed back inside.
        {"top right", {1890, 4, 22, 22}, {1920 - 340, 30}},
        {"top left", {2, 4, 22, 22}, {0, 30}},
        // A tray at the bottom: above the icon.
        {"bottom right", {1890, 1054, 22, 22}, {1580, 1054 - 4 - 600}},
        // The point clicked, when the tray does not tell where its icon is.
        {"pointer", {600, 300, 1, 1}, {430, 305}},
        // Room neither below nor above: as low as it fits.
        {"pointer, middle", {600, 500, 1, 1}, {430, 1080 - 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarExtra::panelPosition(c.icon, panel, screen), c.at) << c.where;
    }
    // Taller than the screen: it starts at the top.
    EXPECT_EQ(MenuBarExtra::panelPosition({900, 500, 22, 22}, {340, 1500}, screen).y(), 0);
    // On a second screen to the right.
    EXPECT_EQ(MenuBarExtra::panelPosition({3830, 4, 22, 22}, panel, {1920, 0, 1920, 1080}), QPoint(3500, 30));
}

class MenuBarPopupWindow : public TestSupport::ModelFixture {};

TEST_F(MenuBarPopupWindow, WithoutATrayThePanelIsOfferedInTheMainWindowsMenu) {
    make();
    TrayPresence noTray(QDBusConnection(QString()), nullptr);
    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    QMenu* app = window.menuBar()->addMenu(QStringLiteral("Spacewren"));
    app->addAction(QStringLiteral("Quit Spacewren"));
    std::vector<std::optional<AppSection>> opened;
    MenuBarExtra extra(
        *model, [&opened](std::optional<AppSection> section) { opened.push_back(section); }, noTray);
    ASSERT_NE(extra.panelAction(), nullptr);
    EXPECT_EQ(app->actions().first(), extra.panelAction());
    EXPECT_EQ(extra.trayIcon(), nullptr) << "no icon is made before a tray is there";

    extra.panelAction()->trigger();
    ASSERT_NE(extra.panel(), nullptr);
    auto* view = extra.panel()->findChild<MenuBarView*>();
    ASSERT_NE(view, nullptr);
    // A row of the panel opens the main window on its section.
    view->open(AppSection::largeFiles);
    EXPECT_EQ(model->section(), AppSection::largeFiles);
    EXPECT_EQ(opened.size(), 1u);
    extra.hidePanel();
    settle();
    EXPECT_EQ(extra.panel(), nullptr);
}

TEST_F(MenuBarPopupWindow, ThePanelOutlivesItsOwnQuestionAndClosesWhenLeft) {
    make();
    model->setCategories({{Wrenbase::Category::trash, 5'000'000}});
    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.menuBar()->addMenu(QStringLiteral("Spacewren"));
    window.show();
    TrayPresence noTray(QDBusConnection(QString()), nullptr);
    MenuBarExtra extra(
        *model, [](std::optional<AppSection>) {}, noTray);
    extra.showPanel();
    ASSERT_TRUE(
        waitFor([&] { return extra.panel() != nullptr && QApplication::activeWindow() == extra.panel(); }));
    QPointer<MenuBarView> view = extra.panel()->findChild<MenuBarView*>();
    ASSERT_TRUE(view);

    // "Empty…" asks in a dialog of the panel's own: the panel stays open under it.
    QTest::mouseClick(view->trashButton(), Qt::LeftButton);
    ASSERT_TRUE(view->trashDialog().box());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == view->trashDialog().box(); }));
    settle();
    ASSERT_TRUE(view);
    EXPECT_NE(extra.panel(), nullptr);
    EXPECT_TRUE(view->trashDialog().box()->isVisible());
    view->trashDialog().box()->reject();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == extra.panel(); }));

    // Going to another window closes it.
    window.activateWindow();
    EXPECT_TRUE(waitFor([&] { return extra.panel() == nullptr; }));

    // Escape closes it too, as it closes a menu.
    extra.showPanel();
    ASSERT_TRUE(
        waitFor([&] { return extra.panel() != nullptr && QApplication::activeWindow() == extra.panel(); }));
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : extra.panel(),
                    Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return extra.panel() == nullptr; }));
}

} // namespace
