/*
 * Serves icon requests by fitting the requested size to the SVG's proportions, looking in the
 * application-wide pixmap cache, and drawing only on a miss. Drawing copies a bitmap made at build
 * time when one has exactly the fitted size, and otherwise renders the SVG. Painting takes the
 * same path after converting its rectangle to device pixels, so both share the cached results.
 */
#include "Spacewren/Design/ApplicationIconEngine.h"

#include "Spacewren/Design/PrerenderedApplicationIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cstring>

namespace Spacewren {

ApplicationIconEngine::ApplicationIconEngine(QString svgPath) : svgPath_(std::move(svgPath)) {}

ApplicationIconEngine::~ApplicationIconEngine() = default;

// Largest size with the drawing's proportions that fits in `size`: a square drawing asked for at
// 40 by 20 gives 20 by 20.
QSize ApplicationIconEngine::drawnSize(const QSize& size) {
    QSize drawn = applicationIconSvgSize();
    drawn.scale(size, Qt::KeepAspectRatio);
    return drawn;
}

QImage ApplicationIconEngine::draw(const QSize& size) {
    for (const PrerenderedApplicationIcon& icon : prerenderedApplicationIcons()) {
        if (QSize(icon.width, icon.height) == size) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < icon.height; ++y) {
                // Source rows are packed, `icon.width` pixels each, while `scanLine` follows the
                // image's own row length. The bytes are copied unconverted, so they must already
                // be premultiplied ARGB.
                std::memcpy(image.scanLine(y), icon.pixels + static_cast<std::size_t>(y) * icon.width,
                            static_cast<std::size_t>(icon.width) * sizeof(std::uint32_t));
            }
            return image;
        }
    }
    if (!renderer_) {
        renderer_ = std::make_unique<QSvgRenderer>(svgPath_);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the SVG is blended over what is there.
    image.fill(0x00000000);
    QPainter painter(&image);
    renderer_->render(&painter);
    painter.end();
    return image;
}

QPixmap ApplicationIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    const QSize drawn = drawnSize(size);
    if (drawn.isEmpty()) {
        return {};
    }
    // Keyed by the fitted size, so requests that differ only in their spare room share one entry.
    const QString cacheKey = QStringLiteral("spacewren_app_icon_%1_%2_%3_%4")
                                 .arg(drawn.width())
                                 .arg(drawn.height())
                                 .arg(static_cast<int>(mode))
                                 .arg(static_cast<int>(state));
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap)) {
        return pixmap;
    }
    pixmap = QPixmap::fromImage(draw(drawn));
    // The icon has one drawing: the other modes are the style's variants of it, as for any SVG icon.
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        if (!generated.isNull()) {
            pixmap = generated;
        }
    }
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

void ApplicationIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                  QIcon::State state) {
    QSize size = rect.size();
    if (painter->device()) {
        // A 24 by 24 rectangle at a ratio of 2 fetches 48 by 48 pixels, drawn back into the 24 by
        // 24 rectangle.
        size *= painter->device()->devicePixelRatio();
    }
    painter->drawPixmap(rect, pixmap(size, mode, state));
}

QSize ApplicationIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return drawnSize(size);
}

QString ApplicationIconEngine::key() const {
    return QStringLiteral("spacewren-application-icon");
}

QIconEngine* ApplicationIconEngine::clone() const {
    // The copy starts without a renderer and makes its own if it needs one.
    return new ApplicationIconEngine(svgPath_);
}

bool ApplicationIconEngine::isNull() {
    return false;
}

} // namespace Spacewren
