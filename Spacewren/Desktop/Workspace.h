#pragma once

#include "Wrenbase/Scan/FileKind.h"

#include <QIcon>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace Spacewren {

// What the shared views ask of the desktop: open a URL, show a file in the file manager, a file's icon.
// One process-wide instance, replaceable for tests.
class Workspace {
  public:
    virtual ~Workspace() = default;

    // Opens `url` with its handler; false when nothing would open it.
    virtual bool openURL(const QUrl& url) = 0;
    // Shows the file manager with `path` selected (its folder opened where no file manager can select),
    // without waiting for the file manager to answer. The path keeps its bytes: a name need not be UTF-8.
    virtual void revealFile(const std::filesystem::path& path) = 0;
    // The icon of the file or folder at `path`, as the file manager draws it. `reported` is what the engine
    // knows the item to be (a folder, an app, a kind of file); it decides where the path cannot be read or
    // its type is unknown.
    virtual QIcon iconForFile(const QString& path, std::optional<Wrenbase::FileKind> reported) = 0;
    // The application's own icon.
    virtual QIcon applicationIcon() = 0;

    // The desktop's own workspace unless a test replaced it.
    static Workspace& shared();
    // Replaces the shared workspace (nullptr restores the desktop's); the caller keeps ownership.
    static void setShared(Workspace* workspace);
};

} // namespace Spacewren
