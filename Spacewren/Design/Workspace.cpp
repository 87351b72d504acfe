#include "Spacewren/Design/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>

namespace Spacewren {

namespace {

// The desktop: URLs through the desktop's handlers, revealing through the freedesktop file-manager
// interface, icons from the MIME database and the icon theme.
class DesktopWorkspace : public Workspace {
  public:
    DesktopWorkspace() {
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor")) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
    }

    bool openURL(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }

    void revealFile(const QString& path) override {
        const QString uri = QUrl::fromLocalFile(path).toString();
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{uri} << QString();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        }
    }

    QIcon iconForFile(const QString& path) override {
        const QFileInfo info(path);
        if (info.isDir()) {
            return QIcon::fromTheme(QStringLiteral("folder"));
        }
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
                return QIcon::fromTheme(name);
            }
        }
        return QIcon::fromTheme(QStringLiteral("text-x-generic"));
    }
};

Workspace* replacement = nullptr;

} // namespace

Workspace& Workspace::shared() {
    if (replacement != nullptr) {
        return *replacement;
    }
    static DesktopWorkspace desktop;
    return desktop;
}

void Workspace::setShared(Workspace* workspace) {
    replacement = workspace;
}

} // namespace Spacewren
