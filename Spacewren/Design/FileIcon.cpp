#include "Spacewren/Design/FileIcon.h"

#include "Spacewren/Design/Workspace.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace Spacewren {

QIcon cachedFileIcon(const QString& path) {
    static QHash<QString, QIcon> cache;
    auto found = cache.constFind(path);
    if (found != cache.constEnd()) {
        return *found;
    }
    QIcon icon = Workspace::shared().iconForFile(path);
    cache.insert(path, icon);
    return icon;
}

FileIcon::FileIcon(const QString& path, double size, QWidget* parent)
    : QWidget(parent), path_(path), size_(size) {
    setFixedSize(sizeHint());
}

QSize FileIcon::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void FileIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QIcon icon = cachedFileIcon(path_);
    const qreal ratio = devicePixelRatioF();
    const int pixels = static_cast<int>(std::ceil(size_ * ratio));
    // The largest rendition available, scaled down smoothly to fill the square.
    QPixmap pixmap = icon.pixmap(QSize(std::max(pixels, 64), std::max(pixels, 64)));
    painter.drawPixmap(QRectF(0, 0, size_, size_), pixmap, QRectF(pixmap.rect()));
}

} // namespace Spacewren
