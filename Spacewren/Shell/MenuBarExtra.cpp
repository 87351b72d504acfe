#include "Spacewren/Shell/MenuBarExtra.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Shell/MenuBarView.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace Spacewren {

MenuBarExtra::MenuBarExtra(AppModel& model, std::function<void(std::optional<AppSection>)> openMainWindow,
                           QObject* parent)
    : QObject(parent), model_(model), openMainWindow_(std::move(openMainWindow)),
      menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>()) {
    // Some trays only ever show a menu, so the panel's ways out are there too.
    menu_->addAction(tr("Open Spacewren"), this, [this] { openMainWindow_(std::nullopt); });
    menu_->addSeparator();
    menu_->addAction(tr("Quit Spacewren"), qApp, &QCoreApplication::quit);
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
    connect(&model_, &AppModel::volumeChanged, this, &MenuBarExtra::refreshLabel);
    connect(&model_.settings(), &AppSettings::lowSpaceGBChanged, this, &MenuBarExtra::refreshLabel);
    refreshLabel();
    icon_->show();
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
    const MenuBarLabel current = label();
    const QImage image = SymbolRegistry::image(current.symbol(), QSize(22, 22), Qt::white, 2);
    icon_->setIcon(QIcon(QPixmap::fromImage(image)));
    icon_->setToolTip(current.text());
}

void MenuBarExtra::showPanel() {
    delete panel_;
    auto* window = new QWidget(nullptr, Qt::Popup);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MenuBarView(model_, [this] { openMainWindow_(std::nullopt); }));
    const auto applyMotion = [this, window] {
        MotionPreference{.enabled = model_.settings().animationsEnabled()}.apply(window);
    };
    connect(&model_.settings(), &AppSettings::animationsEnabledChanged, window, applyMotion);
    applyMotion();
    window->adjustSize();
    // Under the icon where the tray tells where it is, else under the pointer.
    QPoint at = icon_->geometry().isValid() ? icon_->geometry().bottomLeft() : QCursor::pos();
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - window->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - window->height())));
    }
    window->move(at);
    panel_ = window;
    window->show();
}

void MenuBarExtra::hidePanel() {
    if (panel_) {
        panel_->close();
    }
}

} // namespace Spacewren
