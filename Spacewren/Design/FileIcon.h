#pragma once

#include "Wrenbase/Scan/FileKind.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

namespace Spacewren {

// The icon of the file or folder at `path` (`reported`: what the engine knows the item to be, for a path
// that cannot be read): asked of the workspace once per path and process, then taken from a process-wide
// cache that the application never empties (main thread only).
QIcon cachedFileIcon(const QString& path, std::optional<Wrenbase::FileKind> reported = std::nullopt);

// A file's icon stretched to a square of `size` points.
class FileIcon : public QWidget {
    Q_OBJECT

  public:
    FileIcon(const QString& path, double size, std::optional<Wrenbase::FileKind> reported = std::nullopt,
             QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    const std::optional<Wrenbase::FileKind>& reported() const { return reported_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString path_;
    double size_;
    std::optional<Wrenbase::FileKind> reported_;
};

} // namespace Spacewren
