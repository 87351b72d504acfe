/*
 * Gives the process one shared access point for opening URLs, revealing files and finding icons.
 * `shared` hands out the replacement when one is set, and otherwise a desktop implementation built
 * on first use. Building it also adjusts Qt's icon search paths and theme, which apply to the
 * whole process.
 */
#include "Spacewren/Design/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace Spacewren {

namespace {

// The desktop: URLs through the desktop's handlers, revealing through the freedesktop file-manager
// interface, icons from the MIME database and the icon theme.
class DesktopWorkspace : public Workspace {
  public:
    DesktopWorkspace() {
        // Some platform plugins (offscreen among them) know no icon folders and no theme.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = QDir(data).filePath(QStringLiteral("icons"));
            if (!paths.contains(icons) && QFileInfo(icons).isDir()) {
                paths << icons;
            }
        }
        QIcon::setThemeSearchPaths(paths);
        // "hicolor" is the fallback theme of the freedesktop icon specification, so having only
        // that is treated like having no theme.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor")) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
    }

    QIcon applicationIcon() override {
        const QIcon own = QGuiApplication::windowIcon();
        // Until the application sets its own icon, the theme's drive stands in.
        return own.isNull() ? QIcon::fromTheme(QStringLiteral("drive-harddisk")) : own;
    }

    bool openURL(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }

    void revealFile(const QString& path) override {
        const QString uri = QUrl::fromLocalFile(path).toString();
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // `ShowItems` takes a list of URIs and a startup id, which is left empty here.
        call << QStringList{uri} << QString();
        // The caller's thread waits for the answer, at most three seconds.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        // On an error or a timeout the containing folder is opened instead, without the file
        // selected: `/tmp/a.txt` opens `/tmp`.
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
        // The specific icon is tried before the generic one, for a PNG `image-png` and then
        // `image-x-generic`. Names the theme lacks are passed over so that the text icon can still
        // stand in.
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
                return QIcon::fromTheme(name);
            }
        }
        return QIcon::fromTheme(QStringLiteral("text-x-generic"));
    }
};

// Not owned: whoever sets it must keep it alive until it is replaced or reset. Null brings the
// desktop implementation back.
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
