/*
 * Asks the file manager over the bus to show a file, and falls back to opening the parent folder.
 * reveal() sends the request and returns; a watcher receives the outcome later and opens the
 * folder on an error. Both routes name their target through fileURI(), which works on the path's
 * raw bytes.
 */
#include "Spacewren/Desktop/FileManagerReveal.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

namespace Spacewren::FileManagerReveal {

namespace {

// A file manager that is not running is started by the bus first; that may take a few seconds.
constexpr int answerBudgetMs = 5000;

void openFolderOf(const std::filesystem::path& path) {
    // The text is already percent-encoded, so it is parsed as encoded; treating it as plain text
    // could encode its "%" signs again.
    QDesktopServices::openUrl(QUrl::fromEncoded(fileURI(path.parent_path()), QUrl::StrictMode));
}

} // namespace

QByteArray fileURI(const std::filesystem::path& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::string& bytes = path.native();
    QByteArray uri("file://");
    // The worst case is three characters for each byte, plus the slash added when the path does
    // not start with one.
    uri.reserve(uri.size() + qsizetype(bytes.size()) * 3 + 1);
    if (bytes.empty() || bytes.front() != '/') {
        uri += '/';
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Bytes above 127 may be negative as plain char, which would make the shift below index
        // outside the hex table.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '/') {
            if (i > 0 && bytes[i - 1] == '/') {
                continue;
            }
            uri += '/';
            continue;
        }
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri;
}

void reveal(const std::filesystem::path& path, const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The URI is ASCII whatever the name's bytes are; a space or a "#" in a name is encoded too.
    call << QStringList{QString::fromLatin1(fileURI(path))} << QString();
    // The application owns the watcher, so it outlives this function; the lambda holds its own
    // copy of the path for the same reason.
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call, answerBudgetMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path](QDBusPendingCallWatcher* done) {
                         // A call that runs out of time is an error too, so the folder opens after
                         // five seconds at the latest if the bus gives no answer.
                         if (done->isError()) {
                             openFolderOf(path);
                         }
                         // The watcher is still emitting its signal here, so it is deleted later
                         // from the event loop.
                         done->deleteLater();
                     });
}

} // namespace Spacewren::FileManagerReveal
