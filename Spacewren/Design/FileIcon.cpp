/*
 * Draws a file's icon as a square of a possibly fractional size, taking the icon from a map shared
 * by the whole process.
 */
#include "Spacewren/Design/FileIcon.h"

#include "Spacewren/Desktop/Workspace.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace Spacewren {

QIcon cachedFileIcon(const QString& path, std::optional<Wrenbase::FileKind> reported) {
    static QHash<std::pair<QString, int>, QIcon> cache;
    // The reported kind is part of the key, with -1 for none, so one path can hold several icons,
    // one for each kind it was asked with.
    const std::pair<QString, int> key{path, reported ? static_cast<int>(*reported) : -1};
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    QIcon icon = Workspace::shared().iconForFile(path, reported);
    cache.insert(key, icon);
    return icon;
}

FileIcon::FileIcon(const QString& path, double size, std::optional<Wrenbase::FileKind> reported,
                   QWidget* parent)
    : QWidget(parent), path_(path), size_(size), reported_(reported) {
    setFixedSize(sizeHint());
}

QSize FileIcon::sizeHint() const {
    // Rounded up so a fractional square is not cut off: 15.5 gives a 16-point widget.
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void FileIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QIcon icon = cachedFileIcon(path_, reported_);
    const qreal ratio = devicePixelRatioF();
    // Device pixels, with a floor of 64 below. At size 16 and ratio 2 this is 32, so 64 is
    // requested and drawn into 16 points.
    const int pixels = static_cast<int>(std::ceil(size_ * ratio));
    // The largest rendition available, scaled down smoothly to fill the square.
    QPixmap pixmap = icon.pixmap(QSize(std::max(pixels, 64), std::max(pixels, 64)));
    painter.drawPixmap(QRectF(0, 0, size_, size_), pixmap, QRectF(pixmap.rect()));
}

} // namespace Spacewren
