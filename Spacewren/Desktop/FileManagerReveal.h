#pragma once

#include <QByteArray>
#include <QDBusConnection>

#include <filesystem>

namespace Spacewren {

// Shows a file selected in the file manager through the freedesktop `org.freedesktop.FileManager1` interface.
// The call is asynchronous: a file manager that is slow to start never holds the window. When no file manager
// answers on `bus`, the file's folder is opened with its handler instead.
namespace FileManagerReveal {

void reveal(const std::filesystem::path& path, const QDBusConnection& bus = QDBusConnection::sessionBus());

// The "file" URI of an absolute path, built from its bytes: every byte outside the unreserved characters and
// "/" is percent-encoded, whether or not the name is UTF-8, and runs of slashes are one (a path starting with
// "//" names no host).
QByteArray fileURI(const std::filesystem::path& path);

} // namespace FileManagerReveal

} // namespace Spacewren
