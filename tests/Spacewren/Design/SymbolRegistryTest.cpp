/*
 * Checks that symbol names lead to drawable files and that images from the registry equal ones
 * drawn from scratch. A reference painter reads and colours the file anew for each image, and the
 * registry's result must match it exactly, whatever was asked for earlier. A hand-kept list of
 * names ties the interface to the registry: each name must draw, and each section's icon must be
 * in the list.
 */
#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Services/AppSection.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

using namespace Spacewren;

namespace {

// Every symbol name the interface uses: the names of the pages and views, and the sections' own.
constexpr std::string_view usedNames[] = {
    "applewatch",
    "arrow.clockwise",
    "arrow.down.circle.fill",
    "arrow.up.right",
    "arrow.uturn.backward.circle.fill",
    "bolt.circle.fill",
    "bolt.fill",
    "chart.bar.fill",
    "checkmark",
    "checkmark.circle.fill",
    "checkmark.seal.fill",
    "checkmark.shield.fill",
    "chevron.compact.right",
    "chevron.left",
    "chevron.right",
    "clock.arrow.circlepath",
    "cpu.fill",
    "crown.fill",
    "cursorarrow.click.2",
    "cylinder.split.1x2.fill",
    "doc.on.doc.fill",
    "doc.text.fill",
    "doc.text.magnifyingglass",
    "ellipsis",
    "envelope.fill",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle.fill",
    "externaldrive.fill.badge.exclamationmark",
    "eye",
    "film.fill",
    "flame.fill",
    "folder",
    "folder.fill",
    "gearshape.2.fill",
    "gearshape.fill",
    "globe",
    "hammer.fill",
    "icloud.and.arrow.up.fill",
    "icloud.fill",
    "internaldrive",
    "internaldrive.fill",
    "ipad",
    "iphone",
    "leaf.fill",
    "list.bullet",
    "lock.fill",
    "macwindow",
    "magnifyingglass",
    "memorychip.fill",
    "menubar.rectangle",
    "minus",
    "minus.circle",
    "music.note",
    "photo.fill",
    "plus",
    "puzzlepiece.extension.fill",
    "rectangle.split.2x2",
    "shield.slash",
    "shippingbox.fill",
    "slider.horizontal.3",
    "sparkle",
    "sparkles",
    "square.stack.3d.up.fill",
    "star.fill",
    "stop.fill",
    "trash.fill",
    "trash.slash.fill",
    "trophy.fill",
    "xmark.app.fill",
    "xmark.bin.fill", // the uninstaller section
};

// A symbol drawn the plain way: its file read and parsed for this one image, drawn, then coloured.
QImage freshlyDrawn(std::string_view name, QSize size, const QColor& color, qreal ratio) {
    // The name must be one the registry knows, as the optional path is used without a check.
    QSvgRenderer renderer(*SymbolRegistry::path(name));
    // The image is sized in device pixels, while painting goes on in logical units once the ratio
    // is set: 10x10 at ratio 2 has 20x20 pixels and is still painted as 10x10.
    QImage result(size * ratio, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and any left over would show through the colouring step
    // as stray marks.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Fits the symbol inside the box without distortion and centres it. A square drawing in a 14x9
    // box becomes 9x9 and starts at x = (14 - 9) / 2 = 2.5.
    const QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(
        &painter,
        QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn));
    // SourceIn keeps the alpha of what is already drawn and takes the colour from the fill. The
    // file's own colours vanish, empty areas stay empty, and a translucent colour such as alpha
    // 0xD9 thins the symbol further.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    return result;
}

} // namespace

TEST(SymbolRegistry, KeptDrawingsMatchFreshOnes) {
    // One file drawn at several sizes, ratios and colours, and again: each image as if drawn on its own.
    struct Case {
        std::string_view name;
        QSize size;
        QColor color;
        qreal ratio;
    };
    // Neighbouring cases share a name, size or colour but never all of them, so a kept drawing
    // found by too few of its properties would show up as a mismatch. The last case repeats the
    // first after the others have been drawn.
    const std::vector<Case> cases = {
        {"lock.fill", {13, 13}, QColor(0xE5, 0x48, 0x4D), 1},
        {"lock.fill", {13, 13}, QColor(0x9B, 0x6B, 0xF2), 1},
        {"lock.fill", {10, 10}, QColor(0x8B, 0x8D, 0x8F), 2},
        {"lock.fill", {13, 13}, QColor(0x5B, 0xDB, 0x75, 0xD9), 1},
        {"trash.fill", {15, 15}, QColor(0xE5, 0x48, 0x4D), 2},
        {"trash.fill", {14, 14}, QColor(0xE5, 0x48, 0x4D, 0xD9), 1},
        {"sparkles", {14, 9}, QColor(0xF0, 0x88, 0x3E), 1.5},
        {"chevron.right", {9, 9}, Qt::white, 1},
        {"lock.fill", {13, 13}, QColor(0xE5, 0x48, 0x4D), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolRegistry::image(c.name, c.size, c.color, c.ratio),
                  freshlyDrawn(c.name, c.size, c.color, c.ratio))
            << c.name << " " << c.size.width() << "x" << c.size.height() << " @" << c.ratio;
    }
    EXPECT_NE(SymbolRegistry::renderer("lock.fill"), nullptr);
    // The same pointer twice means the file is parsed once and its renderer shared.
    EXPECT_EQ(SymbolRegistry::renderer("lock.fill"), SymbolRegistry::renderer("lock.fill"));
    EXPECT_EQ(SymbolRegistry::renderer("no.such.symbol"), nullptr);
}

TEST(SymbolRegistry, EveryUsedNameDraws) {
    for (std::string_view name : usedNames) {
        const auto path = SymbolRegistry::path(name);
        // An assertion that ends the test, because the path is dereferenced right after.
        ASSERT_TRUE(path) << name;
        EXPECT_TRUE(QFile::exists(*path)) << name << " " << path->toStdString();
        const QImage image = SymbolRegistry::image(name, QSize(24, 24), QColor(0xE1, 0x3C, 0xA1));
        ASSERT_FALSE(image.isNull()) << name;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                // Only opaque pixels are compared: antialiased edges are partly transparent, and
                // premultiplied storage rounds their colour.
                if (color.alpha() == 255) {
                    EXPECT_EQ(color.rgb(), qRgb(0xE1, 0x3C, 0xA1)) << name; // drawn in the colour asked for
                    ++painted;
                }
            }
        }
        // Without this count an empty drawing would pass, as the colour check above would never
        // run.
        EXPECT_GT(painted, 10) << name;
    }
}

TEST(SymbolRegistry, EverySectionSymbolIsKnown) {
    for (AppSection section : allAppSections) {
        EXPECT_TRUE(SymbolRegistry::path(icon(section))) << toRaw(section) << " " << icon(section);
        // Being in the list means the section's icon is also drawn by the test above. A section
        // with a new icon therefore needs an entry there.
        EXPECT_NE(std::find(std::begin(usedNames), std::end(usedNames), icon(section)), std::end(usedNames))
            << icon(section);
    }
}

TEST(SymbolRegistry, UnknownNames) {
    EXPECT_FALSE(SymbolRegistry::path("no.such.symbol"));
    EXPECT_FALSE(SymbolRegistry::path(""));
    EXPECT_TRUE(SymbolRegistry::image("no.such.symbol", QSize(16, 16), Qt::white).isNull());
    const auto names = SymbolRegistry::names();
    // Sorted order comes first because adjacent_find only sees equal neighbours; together the two
    // checks show that no name occurs twice.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}
