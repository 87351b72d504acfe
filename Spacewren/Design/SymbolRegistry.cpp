/*
 * Turns a symbol name into a coloured image in steps: the sorted table gives a file, the file's
 * text is read once per process, each thread parses it into its own renderer, and the rendered
 * shape is then filled with the wanted colour. Shapes and finished images are cached apart, so a
 * new colour skips the SVG work. The text and image caches are shared between threads, each behind
 * its own mutex, while the renderers are thread-local and need no lock. A failure at an early step
 * travels down as a null renderer and then a null image.
 */
#include "Spacewren/Design/SymbolRegistry.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// Resources of a static library must be registered by name, outside any namespace.
static void initSymbolResources() {
    Q_INIT_RESOURCE(Symbols);
}

namespace Spacewren::SymbolRegistry {

namespace {

constexpr const char* themeRoot = "/usr/share/icons/Adwaita/scalable/";

struct Entry {
    std::string_view name;
    const char* themeFile; // relative to the theme root; nullptr: our own SVG
};

// Sorted by name.
constexpr std::array entries = {
    Entry{"applewatch", nullptr},
    Entry{"arrow.clockwise", "actions/view-refresh-symbolic.svg"},
    Entry{"arrow.down.circle.fill", nullptr},
    Entry{"arrow.up.right", nullptr},
    Entry{"arrow.uturn.backward.circle.fill", nullptr},
    Entry{"bolt.circle.fill", nullptr},
    Entry{"bolt.fill", nullptr},
    Entry{"chart.bar.fill", nullptr},
    Entry{"checkmark", "actions/object-select-symbolic.svg"},
    Entry{"checkmark.circle.fill", "emblems/emblem-ok-symbolic.svg"},
    Entry{"checkmark.seal.fill", nullptr},
    Entry{"checkmark.shield.fill", "status/security-high-symbolic.svg"},
    Entry{"chevron.compact.right", "ui/pan-end-symbolic.svg"},
    Entry{"chevron.left", "ui/pan-start-symbolic.svg"},
    Entry{"chevron.right", "ui/pan-end-symbolic.svg"},
    Entry{"clock.arrow.circlepath", "actions/document-open-recent-symbolic.svg"},
    Entry{"cpu.fill", nullptr},
    Entry{"crown.fill", nullptr},
    Entry{"cursorarrow.click.2", nullptr},
    Entry{"cylinder.split.1x2.fill", nullptr},
    Entry{"doc.on.doc.fill", "actions/edit-copy-symbolic.svg"},
    Entry{"doc.text.fill", "mimetypes/x-office-document-symbolic.svg"},
    Entry{"doc.text.magnifyingglass", nullptr},
    Entry{"ellipsis", "actions/view-more-horizontal-symbolic.svg"},
    Entry{"envelope.fill", "status/mail-unread-symbolic.svg"},
    Entry{"exclamationmark.circle.fill", nullptr},
    Entry{"exclamationmark.triangle.fill", "status/dialog-warning-symbolic.svg"},
    Entry{"externaldrive.fill.badge.exclamationmark", nullptr},
    Entry{"eye", "actions/view-reveal-symbolic.svg"},
    Entry{"film.fill", "mimetypes/video-x-generic-symbolic.svg"},
    Entry{"flame.fill", nullptr},
    Entry{"folder", "places/folder-symbolic.svg"},
    Entry{"folder.fill", "places/folder-symbolic.svg"},
    Entry{"gearshape.2.fill", "categories/applications-system-symbolic.svg"},
    Entry{"gearshape.fill", "emblems/emblem-system-symbolic.svg"},
    Entry{"globe", "legacy/web-browser-symbolic.svg"},
    Entry{"hammer.fill", "categories/applications-engineering-symbolic.svg"},
    Entry{"icloud.and.arrow.up.fill", nullptr},
    Entry{"icloud.fill", "status/weather-overcast-symbolic.svg"},
    Entry{"internaldrive", "devices/drive-harddisk-symbolic.svg"},
    Entry{"internaldrive.fill", "devices/drive-harddisk-solidstate-symbolic.svg"},
    Entry{"ipad", "devices/computer-apple-ipad-symbolic.svg"},
    Entry{"iphone", "devices/phone-apple-iphone-symbolic.svg"},
    Entry{"leaf.fill", nullptr},
    Entry{"list.bullet", "actions/view-list-bullet-symbolic.svg"},
    Entry{"lock.fill", "status/changes-prevent-symbolic.svg"},
    Entry{"macwindow", nullptr},
    Entry{"magnifyingglass", "actions/system-search-symbolic.svg"},
    Entry{"memorychip.fill", nullptr},
    Entry{"menubar.rectangle", "ui/focus-top-bar-symbolic.svg"},
    Entry{"minus", "actions/list-remove-symbolic.svg"},
    Entry{"minus.circle", nullptr},
    Entry{"music.note", "emblems/emblem-music-symbolic.svg"},
    Entry{"photo.fill", "mimetypes/image-x-generic-symbolic.svg"},
    Entry{"plus", "actions/list-add-symbolic.svg"},
    Entry{"puzzlepiece.extension.fill", "mimetypes/application-x-addon-symbolic.svg"},
    Entry{"rectangle.split.2x2", "actions/view-grid-symbolic.svg"},
    Entry{"shield.slash", nullptr},
    Entry{"shippingbox.fill", "mimetypes/package-x-generic-symbolic.svg"},
    Entry{"slider.horizontal.3", nullptr},
    Entry{"sparkle", nullptr},
    Entry{"sparkles", nullptr},
    Entry{"square.stack.3d.up.fill", nullptr},
    Entry{"star.fill", "status/starred-symbolic.svg"},
    Entry{"stop.fill", "actions/media-playback-stop-symbolic.svg"},
    Entry{"trash.fill", "places/user-trash-symbolic.svg"},
    Entry{"trash.slash.fill", nullptr},
    Entry{"trophy.fill", nullptr},
    Entry{"xmark.app.fill", nullptr},
    Entry{"xmark.bin.fill", nullptr}, // the uninstaller section
};

// Binary search, so a new entry must go in at its place in byte order or it, and perhaps its
// neighbours, will not be found. A shorter name sorts before its extensions ("checkmark" before
// "checkmark.circle.fill"), and digits before letters ("gearshape.2.fill" before
// "gearshape.fill"). The result points into the static table and stays valid.
const Entry* find(std::string_view name) {
    auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                  [](const Entry& entry, std::string_view key) { return entry.name < key; });
    return found != entries.end() && found->name == name ? &*found : nullptr;
}

} // namespace

// The views point at string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> names() {
    std::vector<std::string_view> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries) {
        result.push_back(entry.name);
    }
    return result;
}

std::optional<QString> path(std::string_view name) {
    const Entry* entry = find(name);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // The path is built without looking at the disk; a theme file that is not installed shows up
    // later, as a null renderer.
    if (entry->themeFile != nullptr) {
        return QString::fromLatin1(themeRoot) + QString::fromLatin1(entry->themeFile);
    }
    // The initialiser of a local static runs once even with several threads, and here it runs
    // before the first resource path is handed out. The comma expression only serves to give the
    // call a value to store.
    static const bool registered = (initSymbolResources(), true);
    (void)registered;
    return QStringLiteral(":/symbols/") +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QStringLiteral(".svg");
}

namespace {

// The SVG text of a file, read once: one symbol is drawn at several sizes and colours.
QByteArray svgText(const QString& file) {
    static std::mutex mutex;
    static std::unordered_map<QString, QByteArray> texts;
    // Held while the file is read too, so a second thread asking for the same file waits for the
    // text instead of reading it again.
    const std::lock_guard lock(mutex);
    auto found = texts.find(file);
    if (found == texts.end()) {
        QFile source(file);
        // A file that cannot be opened is stored as empty text, so it is not tried again while the
        // program runs.
        found = texts.emplace(file, source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray()).first;
    }
    return found->second;
}

} // namespace

// The thread's map owns the renderer; callers must neither delete it nor pass it to another
// thread. The pointer survives a rehash, as the map holds it through a unique_ptr. The key is the
// file and not the name, so "folder" and "folder.fill" share one renderer.
QSvgRenderer* renderer(std::string_view name) {
    // Per thread, as a renderer is a QObject of the thread that made it. Bounded by the registry's size.
    thread_local std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> parsed;
    const auto file = path(name);
    if (!file) {
        return nullptr;
    }
    auto found = parsed.find(*file);
    if (found == parsed.end()) {
        auto svg = std::make_unique<QSvgRenderer>(svgText(*file));
        // An invalid SVG is kept as a null entry, so the failure is remembered and the parse is
        // not repeated.
        found = parsed.emplace(*file, svg->isValid() ? std::move(svg) : nullptr).first;
    }
    return found->second.get();
}

namespace {

// The shape of a symbol at a size, before it is coloured.
QImage renderShape(std::string_view name, QSize size, qreal ratio) {
    QSvgRenderer* svg = renderer(name);
    // A size with a width or height of zero or less also ends here, giving a null image.
    if (svg == nullptr || size.isEmpty()) {
        return {};
    }
    // The image is allocated in device pixels, but once it carries the ratio the painter works in
    // points: 20 × 20 points at ratio 2 make 40 × 40 pixels, still addressed as 20 × 20. The ratio
    // must be set before the painter is opened.
    QImage result(size * ratio, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, and stray alpha would show up as coloured specks later.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The SVG keeps its proportions and is centred in what is left: one of 16 × 8 fitted into 32 ×
    // 32 is drawn 32 × 16, with 8 points free above and below.
    QSizeF drawn = QSizeF(svg->defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    QRectF target(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    svg->render(&painter, target);
    return result;
}

// Takes the shape by value: opening a painter on it detaches the pixels, so the caller's copy
// stays uncoloured and can be reused. SourceIn multiplies the colour by the alpha already there,
// so a half-covered edge pixel gets the colour at half its opacity and an empty one stays empty.
QImage coloured(QImage shape, QSize size, const QColor& color) {
    if (shape.isNull()) {
        return shape;
    }
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Symbolic icons carry their own grey; only their shape counts.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    return shape;
}

// One image per name, size, colour and ratio: controls draw their symbols on every paint, and reading and
// rendering the SVG each time would cost a row of a long list more than the rest of it.
struct ImageKey {
    // An owned copy, since the key outlives the view the caller passed in.
    std::string name;
    int width = 0;
    int height = 0;
    QRgb rgba = 0;
    qreal ratio = 1;

    bool operator==(const ImageKey&) const = default;
};

struct ImageKeyHash {
    // Folds the parts in one after another, so their order counts and a swapped width and height
    // normally hash differently. It reads the same five fields that the comparison does, so equal
    // keys hash alike.
    std::size_t operator()(const ImageKey& key) const noexcept {
        std::size_t seed = std::hash<std::string>()(key.name);
        for (std::size_t part : {std::size_t(key.width), std::size_t(key.height), std::size_t(key.rgba),
                                 std::hash<qreal>()(key.ratio)}) {
            seed ^= part + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
        }
        return seed;
    }
};

// Enough for every symbol of every screen; past it the cache starts again rather than grow without end.
constexpr std::size_t cachedImageLimit = 512;

} // namespace

QImage image(std::string_view name, QSize size, const QColor& color, qreal ratio) {
    static std::mutex mutex;
    static std::unordered_map<ImageKey, QImage, ImageKeyHash> cache;
    // The same shape in other colours (a lock in each category's) is coloured anew, not drawn anew.
    static std::unordered_map<ImageKey, QImage, ImageKeyHash> shapes;
    ImageKey key{std::string(name), size.width(), size.height(), color.rgba(), ratio};
    // Colour 0 stands for "not coloured yet", so that requests differing only in colour meet at
    // one shape.
    ImageKey shapeKey{key.name, key.width, key.height, 0, ratio};
    QImage shape;
    {
        // The lock covers just the lookup; drawing happens outside it so that other threads can go
        // on fetching images. Two threads may therefore draw the same image at once, and the
        // emplace calls below then keep the first one stored.
        const std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end()) {
            return found->second;
        }
        if (auto found = shapes.find(shapeKey); found != shapes.end()) {
            shape = found->second;
        }
    }
    if (shape.isNull()) {
        shape = renderShape(name, size, ratio);
    }
    // Must come before the shape is moved into its cache. The argument is a cheap shared copy that
    // detaches when painted on.
    QImage result = coloured(shape, size, color);
    const std::lock_guard lock(mutex);
    // Both maps are emptied together, which also bounds the shapes: a pass adds at most one shape
    // along with its image. Images handed out earlier stay valid, as QImage shares its pixels by
    // reference count.
    if (cache.size() >= cachedImageLimit) {
        cache.clear();
        shapes.clear();
    }
    shapes.emplace(std::move(shapeKey), std::move(shape));
    // A null result is stored as well, so asking again for the same unknown name, size and colour
    // ends at the first lookup.
    cache.emplace(std::move(key), result);
    return result;
}

} // namespace Spacewren::SymbolRegistry
