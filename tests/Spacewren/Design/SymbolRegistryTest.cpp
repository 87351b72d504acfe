#include "Spacewren/Design/SymbolRegistry.h"
#include "Spacewren/Services/AppSection.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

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

} // namespace

TEST(SymbolRegistry, EveryUsedNameDraws) {
    for (std::string_view name : usedNames) {
        const auto path = SymbolRegistry::path(name);
        ASSERT_TRUE(path) << name;
        EXPECT_TRUE(QFile::exists(*path)) << name << " " << path->toStdString();
        const QImage image = SymbolRegistry::image(name, QSize(24, 24), QColor(0xE1, 0x3C, 0xA1));
        ASSERT_FALSE(image.isNull()) << name;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                if (color.alpha() == 255) {
                    EXPECT_EQ(color.rgb(), qRgb(0xE1, 0x3C, 0xA1)) << name; // drawn in the colour asked for
                    ++painted;
                }
            }
        }
        EXPECT_GT(painted, 10) << name;
    }
}

TEST(SymbolRegistry, EverySectionSymbolIsKnown) {
    for (AppSection section : allAppSections) {
        EXPECT_TRUE(SymbolRegistry::path(icon(section))) << toRaw(section) << " " << icon(section);
        EXPECT_NE(std::find(std::begin(usedNames), std::end(usedNames), icon(section)), std::end(usedNames))
            << icon(section);
    }
}

TEST(SymbolRegistry, UnknownNames) {
    EXPECT_FALSE(SymbolRegistry::path("no.such.symbol"));
    EXPECT_FALSE(SymbolRegistry::path(""));
    EXPECT_TRUE(SymbolRegistry::image("no.such.symbol", QSize(16, 16), Qt::white).isNull());
    const auto names = SymbolRegistry::names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}
