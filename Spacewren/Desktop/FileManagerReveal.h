#pragma once

#include <QDBusConnection>
#include <QString>

namespace Spacewren {

// Shows a file selected in the file manager through the freedesktop `org.freedesktop.FileManager1` interface.
// The call is asynchronous: a file manager that is slow to start never holds the window. When no file manager
// answers on `bus`, the file's folder is opened with its handler instead.
namespace FileManagerReveal {

void reveal(const QString& path, const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace FileManagerReveal

} // namespace Spacewren
