/*
 * Puts off loading one standard icon until something needs its pixels or sizes. The style forwards
 * each request to the base style except the toolbar extension arrow, for which it returns an icon
 * backed by its own engine. That engine holds a loader; the first paint, pixmap or size query runs
 * it, and later queries reuse the stored icon.
 */
#include "Spacewren/Shell/DeferredIconStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <functional>
#include <optional>

namespace Spacewren {

namespace {

// An icon asked of the base style the first time it is needed, then answered by it.
class DeferredIconEngine : public QIconEngine {
  public:
    explicit DeferredIconEngine(std::function<QIcon()> load) : load_(std::move(load)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The rect is in logical units, the pixmap in device pixels: a 16x16 rect on a device with
        // ratio 2 asks for 32x32 and draws it back into 16x16.
        QSize size = rect.size();
        if (painter->device()) {
            size *= painter->device()->devicePixelRatio();
        }
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The size already counts device pixels, so a ratio of 1.0 keeps it from being scaled
        // twice.
        return icon().pixmap(size, 1.0, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }

    QString key() const override { return QStringLiteral("spacewren-deferred"); }

    // Copies the loader but not a loaded icon, so the clone loads on its own first use.
    QIconEngine* clone() const override { return new DeferredIconEngine(load_); }

  private:
    const QIcon& icon() {
        if (!icon_) {
            icon_ = load_();
        }
        return *icon_;
    }

    std::function<QIcon()> load_;
    std::optional<QIcon> icon_;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // Asked later with what it was asked with now; the widget may be gone by then.
    const std::optional<QStyleOption> asked = option ? std::optional<QStyleOption>(*option) : std::nullopt;
    QPointer<const QWidget> owner(widget);
    // Guarded like the widget: once the base style is destroyed, the loader yields an empty icon.
    QPointer<QStyle> base(baseStyle());
    return QIcon(new DeferredIconEngine([base, owner, asked] {
        return base ? base->standardIcon(SP_ToolBarHorizontalExtensionButton, asked ? &*asked : nullptr,
                                         owner.data())
                    : QIcon();
    }));
}

} // namespace Spacewren
