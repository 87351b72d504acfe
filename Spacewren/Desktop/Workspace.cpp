#include "Spacewren/Desktop/Workspace.h"

#include "Spacewren/Desktop/FileManagerReveal.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace Spacewren {

namespace {

using Wrenbase::FileKind;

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
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor")) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        // A desktop theme without folder or file-type icons borrows them from the installed one.
        if (QIcon::themeName() != QStringLiteral("Adwaita")) {
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        }
    }

    QIcon applicationIcon() override {
        const QIcon own = QGuiApplication::windowIcon();
        // Until the application sets its own icon, the theme's drive stands in.
        return own.isNull() ? QIcon::fromTheme(QStringLiteral("drive-harddisk")) : own;
    }

    bool openURL(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }

    void revealFile(const std::filesystem::path& path) override { FileManagerReveal::reveal(path); }

    QIcon iconForFile(const QString& path, std::optional<FileKind> reported) override {
        const QFileInfo info(path);
        const bool readable = info.exists();
        if (reported == FileKind::app) {
            return kindIcon(FileKind::app);
        }
        if (readable && info.isDir()) {
            return kindIcon(isBundle(info) ? FileKind::app : FileKind::folder);
        }
        if (!readable && reported == FileKind::folder) {
            return kindIcon(FileKind::folder);
        }
        if (isBundle(info) || isProgram(info)) {
            return kindIcon(FileKind::app);
        }
        // A path that cannot be read still names its type.
        const QMimeDatabase types;
        const QMimeType type = readable ? types.mimeTypeForFile(info)
                                        : types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        if (std::optional<QIcon> icon = typeIcon(type)) {
            return *icon;
        }
        if (reported) {
            return kindIcon(*reported);
        }
        return themed(unknownTypeIcon);
    }

  private:
    // The freedesktop icon of a file whose type nothing tells: the blank document.
    static constexpr const char* unknownTypeIcon = "application-x-generic";

    static QIcon themed(const QString& name) { return QIcon::fromTheme(name); }

    // An application bundle is a folder that is an app.
    static bool isBundle(const QFileInfo& info) { return info.suffix().toLower() == QStringLiteral("app"); }

    // Desktop entries and AppImages are files that start a program.
    static bool isProgram(const QFileInfo& info) {
        const QString suffix = info.suffix().toLower();
        return suffix == QStringLiteral("desktop") || suffix == QStringLiteral("appimage");
    }

    // The type's own icon, else its family's; none for an unknown type or one the theme draws blank.
    static std::optional<QIcon> typeIcon(const QMimeType& type) {
        if (!type.isValid() || type.isDefault()) {
            return std::nullopt;
        }
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            if (!name.isEmpty() && name != QLatin1String(unknownTypeIcon) && QIcon::hasThemeIcon(name)) {
                return themed(name);
            }
        }
        return std::nullopt;
    }

    static QIcon kindIcon(FileKind kind) {
        switch (kind) {
        case FileKind::folder:
            return themed(QStringLiteral("folder"));
        case FileKind::app:
            return themed(QStringLiteral("application-x-executable"));
        case FileKind::video:
            return themed(QStringLiteral("video-x-generic"));
        case FileKind::image:
            return themed(QStringLiteral("image-x-generic"));
        case FileKind::audio:
            return themed(QStringLiteral("audio-x-generic"));
        case FileKind::archive:
            return themed(QStringLiteral("package-x-generic"));
        case FileKind::diskImage:
            return themed(QStringLiteral("media-optical"));
        case FileKind::document:
            return themed(QStringLiteral("x-office-document"));
        case FileKind::other:
            break;
        }
        return themed(unknownTypeIcon);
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
