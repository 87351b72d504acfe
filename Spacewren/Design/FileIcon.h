#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

namespace Spacewren {

// The icon of the file or folder at `path`: asked of the workspace once per path and process, then taken
// from a process-wide cache that the application never empties (main thread only).
QIcon cachedFileIcon(const QString& path);

// A file's icon stretched to a square of `size` points.
class FileIcon : public QWidget {
    Q_OBJECT

  public:
    FileIcon(const QString& path, double size, QWidget* parent = nullptr);

    const QString& path() const { return path_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString path_;
    double size_;
};

} // namespace Spacewren
