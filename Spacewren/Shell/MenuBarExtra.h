#pragma once

#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Shell/MenuBarLabel.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace Spacewren {

class AppModel;
class MenuBarView;
class TrayPresence;

// The application's icon in the desktop's tray: a drive symbol that warns when free space runs low, the free
// space as its tooltip, the menu-bar panel on a click and a small menu to open the window or quit. The icon
// follows the tray: shown when one comes (also after start-up), and while there is none the panel is offered
// in the main window's application menu.
class MenuBarExtra : public QObject {
    Q_OBJECT

  public:
    // `openMainWindow` brings up the main window, on the given section when there is one.
    MenuBarExtra(AppModel& model, std::function<void(std::optional<AppSection>)> openMainWindow,
                 TrayPresence& tray, QObject* parent = nullptr);
    ~MenuBarExtra() override;

    // The tray icon; null until a tray has been there.
    QSystemTrayIcon* trayIcon() const { return icon_.get(); }
    QMenu& menu() const { return *menu_; }
    MenuBarLabel label() const;
    // The panel window while it is shown, else null.
    QWidget* panel() const;

    void showPanel();
    void hidePanel();

    // Where the panel opens: beside the tray icon (or the point clicked when the tray does not tell where its
    // icon is), below it when there is room on the screen and above it otherwise, kept inside the screen.
    static QPoint panelPosition(const QRect& icon, const QSize& panel, const QRect& screen);
    // Without a tray the panel is offered in the main window's application menu instead; null with a tray.
    QAction* panelAction() const { return panelAction_; }
    // The tooltip's text and the icon's image, as `label` gives them.
    static QString toolTip(const MenuBarLabel& label);
    static QImage lowSpaceImage(const MenuBarLabel& label);

  private:
    void refreshLabel();
    void followTray();
    void makeIcon();
    void offerPanelInMainWindow();

    AppModel& model_;
    TrayPresence& tray_;
    std::function<void(std::optional<AppSection>)> openMainWindow_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QPointer<QWidget> panel_;
    QAction* panelAction_ = nullptr;
};

} // namespace Spacewren
