#include "Spacewren/Shell/MenuBarExtra.h"

#include "Spacewren/Design/ApplicationIcon.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/DesktopReduceMotion.h"
#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Shell/MenuBarView.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

namespace {

// Closes the panel when it stops being the active window, unless a dialog of its own took over.
class PanelCloser : public QObject {
  public:
    explicit PanelCloser(QWidget* panel) : QObject(panel), panel_(panel) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel_ && event->type() == QEvent::WindowDeactivate) {
            const auto dialogs = panel_->findChildren<QDialog*>();
            const auto asking = std::find_if(dialogs.begin(), dialogs.end(),
                                             [](QDialog* dialog) { return dialog->isVisible(); });
            if (asking == dialogs.end()) {
                QMetaObject::invokeMethod(panel_, &QWidget::close, Qt::QueuedConnection);
            } else {
                // Back to the panel once answered, so that leaving it later still closes it.
                QWidget* panel = panel_;
                connect(
                    *asking, &QDialog::finished, panel,
                    [panel] {
                        panel->raise();
                        panel->activateWindow();
                    },
                    Qt::SingleShotConnection);
            }
        }
        return false;
    }

  private:
    QWidget* panel_;
};

} // namespace

MenuBarExtra::MenuBarExtra(AppModel& model, std::function<void(std::optional<AppSection>)> openMainWindow,
                           TrayPresence& tray, QObject* parent)
    : QObject(parent), model_(model), tray_(tray), openMainWindow_(std::move(openMainWindow)),
      menu_(std::make_unique<QMenu>()) {
    // Some trays only ever show a menu, so the panel's ways out are there too.
    menu_->addAction(tr("Open Spacewren"), this, [this] { openMainWindow_(std::nullopt); });
    menu_->addSeparator();
    menu_->addAction(tr("Quit Spacewren"), qApp, &QCoreApplication::quit);
    connect(&model_, &AppModel::volumeChanged, this, &MenuBarExtra::refreshLabel);
    connect(&model_.settings(), &AppSettings::lowSpaceGBChanged, this, &MenuBarExtra::refreshLabel);
    refreshLabel();
    connect(&tray_, &TrayPresence::availabilityChanged, this, &MenuBarExtra::followTray);
    followTray();
}

void MenuBarExtra::followTray() {
    // The window's menu offers the panel with a tray too: a tray icon is often out of the keyboard's reach.
    offerPanelInMainWindow();
    if (tray_.isAvailable()) {
        makeIcon();
        icon_->show();
    } else {
        if (icon_) {
            icon_->hide();
        }
        hidePanel();
    }
}

// Made only once a tray is there: the toolkit picks the kind of tray icon (on the bus or not) when the first
// one is made and keeps that choice, so an icon made before a panel started would never reach its tray.
void MenuBarExtra::makeIcon() {
    if (icon_) {
        return;
    }
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            if (panel()) {
                hidePanel();
            } else {
                showPanel();
            }
        }
    });
    refreshLabel();
}

void MenuBarExtra::offerPanelInMainWindow() {
    if (panelAction_ != nullptr) {
        return;
    }
    // The main window is the one named "main"; its first menu is the application's.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (window == nullptr || window->objectName() != QLatin1String("main")) {
            continue;
        }
        const auto menus = window->menuBar()->actions();
        if (menus.isEmpty() || menus.first()->menu() == nullptr) {
            return;
        }
        QMenu* app = menus.first()->menu();
        panelAction_ = new QAction(tr("Show Disk Summary"), this);
        connect(panelAction_, &QAction::triggered, this, &MenuBarExtra::showPanel);
        app->insertAction(app->actions().isEmpty() ? nullptr : app->actions().first(), panelAction_);
        return;
    }
}

MenuBarExtra::~MenuBarExtra() {
    delete panel_;
}

MenuBarLabel MenuBarExtra::label() const {
    return {model_.volume().availableBytes, MenuBarLabel::lowSpaceBytesFor(model_.settings().lowSpaceGB())};
}

QWidget* MenuBarExtra::panel() const {
    return panel_ && panel_->isVisible() ? panel_.data() : nullptr;
}

void MenuBarExtra::refreshLabel() {
    if (!icon_) {
        return;
    }
    const MenuBarLabel current = label();
    // The application's own icon, until free space runs low: then the warning drive.
    if (current.isLow()) {
        icon_->setIcon(QIcon(QPixmap::fromImage(lowSpaceImage(current))));
    } else {
        icon_->setIcon(applicationIcon());
    }
    icon_->setToolTip(toolTip(current));
}

QString MenuBarExtra::toolTip(const MenuBarLabel& label) {
    //: The tray icon's tooltip: the free space of the startup disk, e.g. "59.2 GB free"
    return tr("%1 free").arg(label.text());
}

QImage MenuBarExtra::lowSpaceImage(const MenuBarLabel& label) {
    // Panels are light or dark: the warning colour on a dark disc reads on both.
    constexpr int side = 22;
    constexpr qreal ratio = 2;
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1C, 0x1C, 0x1E));
    painter.drawEllipse(QRectF(0, 0, side, side));
    constexpr int inset = 4;
    painter.drawImage(QRectF(inset, inset, side - 2 * inset, side - 2 * inset),
                      SymbolRegistry::image(label.symbol(), QSize(side - 2 * inset, side - 2 * inset),
                                            Theme::warning(), ratio));
    return image;
}

void MenuBarExtra::showPanel() {
    delete panel_;
    // Not a Qt::Popup: a popup closes as soon as another window shows, which would take the panel's own
    // empty-Trash question (and the panel) away. It closes when it loses focus to anything but that question.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(new PanelCloser(window));
    // Escape closes it, as it closes a menu.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(escape, &QShortcut::activated, window, &QWidget::close);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MenuBarView(model_, [this] { openMainWindow_(std::nullopt); }));
    const auto applyMotion = [this, window] {
        MotionPreference{.enabled = model_.settings().animationsEnabled(),
                         .systemReduceMotion = DesktopReduceMotion::shared().reduceMotion()}
            .apply(window);
    };
    connect(&model_.settings(), &AppSettings::animationsEnabledChanged, window, applyMotion);
    connect(&DesktopReduceMotion::shared(), &DesktopReduceMotion::reduceMotionChanged, window, applyMotion);
    applyMotion();
    window->adjustSize();
    const QRect icon = icon_ && icon_->isVisible() && icon_->geometry().isValid()
                           ? icon_->geometry()
                           : QRect(QCursor::pos(), QSize(1, 1));
    const QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    window->move(screen != nullptr ? panelPosition(icon, window->size(), screen->availableGeometry())
                                   : icon.bottomLeft());
    panel_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

QPoint MenuBarExtra::panelPosition(const QRect& icon, const QSize& panel, const QRect& screen) {
    constexpr int gap = 4;
    const int left = screen.left();
    const int right = std::max(left, screen.left() + screen.width() - panel.width());
    const int x = std::clamp(icon.center().x() - panel.width() / 2, left, right);
    const int below = icon.top() + icon.height() + gap;
    const int above = icon.top() - gap - panel.height();
    const int bottom = screen.top() + screen.height();
    int y = below + panel.height() <= bottom || above < screen.top() ? below : above;
    y = std::clamp(y, screen.top(), std::max(screen.top(), bottom - panel.height()));
    return {x, y};
}

void MenuBarExtra::hidePanel() {
    if (panel_) {
        panel_->close();
    }
}

} // namespace Spacewren
