// Pixel glyphs at rest, flying in, scanning, bursting and with their grid; the measuring dots; mini bars.
#include "Spacewren/Design/MiniDiskBar.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Caption.h"
#include "Spacewren/Gallery/Gallery.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace pixelGlyphGallery {

using Wrenbase::Category;

// A glyph on a clock that starts at the fixed moment (when it appears) and is then set to `at`.
struct Shot {
    std::shared_ptr<double> clock = std::make_shared<double>(fixedTime);
    double at;
};

// One column of the sheet. The entries are filled by position, so a new field belongs at the end
// with a default, as reduceMotion has, or each entry must be changed.
struct Variant {
    const char* title;
    const char* symbol;
    std::uint32_t hex;
    bool scanning;
    bool burst;
    bool showsGrid;
    // For a burst entry the second step of the sheet counts this from the burst, which it places
    // one second after the start.
    double at; // seconds after appearing
    bool reduceMotion = false;
};

// The order here is the order of the columns, and the position of an entry is also the index of
// its clock when the list of clocks starts out empty.
const std::vector<Variant> variants = {
    {"at rest", "trash.fill", 0xE5484D, false, false, false, 5},
    {"flying in (0.3 s)", "trash.fill", 0xE5484D, false, false, false, 0.3},
    {"scanning", "internaldrive.fill", 0x4F8FE8, true, false, true, 5.3},
    {"burst (0.5 s)", "sparkles", 0xF0883E, false, true, false, 0.5},
    {"burst (1.3 s)", "sparkles", 0xF0883E, false, true, false, 1.3},
    {"with grid", "hammer.fill", 0x5BDB75, false, false, true, 5},
    {"reduced motion", "folder.fill", 0x33D6E0, true, false, true, 0.1, true},
    {"unknown symbol", "no.such.symbol", 0x9B6BF2, false, false, true, 5},
};

// Builds the sheet and appends one clock per glyph to `clocks`. The glyphs are left at the fixed
// moment; the caller moves them later by writing through these pointers.
std::unique_ptr<QWidget> glyphs(std::vector<std::shared_ptr<double>>& clocks) {
    auto sheet = std::make_unique<QWidget>();
    auto* layout = new QGridLayout(sheet.get());
    layout->setHorizontalSpacing(28);
    layout->setVerticalSpacing(10);
    int column = 0;
    for (const Variant& v : variants) {
        auto clock = std::make_shared<double>(fixedTime);
        clocks.push_back(clock);
        auto* glyph = new PixelGlyph(v.symbol, v.hex, 18, 4, 1.4, v.scanning, 0, v.showsGrid);
        // The lambda holds its own share of the clock, so the glyph can still read the time after
        // the list of clocks has been cleared.
        glyph->setClock([clock] { return *clock; });
        // Set on this glyph rather than on the sheet, since the other columns have to show motion.
        if (v.reduceMotion) {
            MotionPreference{true, true}.apply(glyph);
        }
        // The later step receives only the finished widget, so the moment, the clock's index and
        // the burst flag travel on the glyph as dynamic properties.
        glyph->setProperty("galleryAt", v.at);
        glyph->setProperty("galleryIndex", static_cast<int>(clocks.size() - 1));
        glyph->setProperty("galleryBurst", v.burst);
        layout->addWidget(glyph, 0, column, Qt::AlignCenter);
        layout->addWidget(caption(QString::fromLatin1(v.title)), 1, column, Qt::AlignCenter);
        ++column;
    }
    // Smaller sizes, as cards and badges use them.
    int small = 0;
    // These three get no "galleryBurst" property. Reading a missing one gives an invalid QVariant,
    // whose toBool() is false, so they take the branch without a burst and stand at 5 s.
    for (auto [grid, cell, gap] :
         {std::tuple{13, 3.0, 1.0}, std::tuple{15, 2.0, 0.8}, std::tuple{9, 2.0, 0.6}}) {
        auto* glyph = new PixelGlyph("trophy.fill", 0xE9C941, grid, cell, gap);
        auto clock = std::make_shared<double>(fixedTime);
        clocks.push_back(clock);
        glyph->setClock([clock] { return *clock; });
        glyph->setProperty("galleryAt", 5.0);
        glyph->setProperty("galleryIndex", static_cast<int>(clocks.size() - 1));
        layout->addWidget(glyph, 2, small++, Qt::AlignCenter);
    }
    return sheet;
}

// Links the two callbacks of the sheet below: the first fills it, the second looks clocks up in it
// by index. It serves one sheet at a time, because building another replaces the clocks that the
// indices of the earlier one refer to.
std::vector<std::shared_ptr<double>> glyphClocks;

const Registration glyphSheet{
    "pixel-glyph-states",
    [] {
        // Without this a second build would keep the clocks of the first one alive and go on
        // appending behind them.
        glyphClocks.clear();
        return glyphs(glyphClocks);
    },
    [](QWidget& sheet) {
        // Each glyph appeared at the fixed moment; move each clock to its own moment, bursting where asked.
        const auto list = sheet.findChildren<PixelGlyph*>();
        for (PixelGlyph* glyph : list) {
            const double at = glyph->property("galleryAt").toDouble();
            // A reference, so that the assignments below reach the double that the glyph's own
            // clock function reads.
            double& clock = *glyphClocks[static_cast<std::size_t>(glyph->property("galleryIndex").toInt())];
            if (glyph->property("galleryBurst").toBool()) {
                // The order matters: the burst is set off while the clock reads one second, then
                // the clock moves on by `at`. An entry with 0.5 is thus drawn at fixedTime + 1.5,
                // half a second into its burst.
                clock = fixedTime + 1;
                glyph->setBurst(1);
                clock = fixedTime + 1 + at;
            } else {
                clock = fixedTime + at;
            }
            // Writing to the double tells the widget nothing, so the repaint has to be asked for.
            glyph->update();
        }
    }};

// Needs no second step, as each clock here is constant from the start.
const Registration dotsAndBars{
    "pixel-dots-mini-bar", [] {
        auto sheet = std::make_unique<QWidget>();
        auto* layout = new QGridLayout(sheet.get());
        layout->setVerticalSpacing(12);
        layout->setHorizontalSpacing(20);
        int row = 0;
        for (double t : {0.0, 0.2, 0.45}) {
            auto* dots = new PixelDots(hexColor(0x4F8FE8));
            // Captured by value: the clock outlives the loop variable.
            dots->setClock([t] { return fixedTime + t; });
            layout->addWidget(caption(QStringLiteral("dots at %1 s").arg(t)), row, 0);
            // The row advances only here, after the caption has used it, which keeps both in one
            // line of the grid.
            layout->addWidget(dots, row++, 1, Qt::AlignLeft);
        }
        auto* still = new PixelDots(hexColor(0xF0883E));
        MotionPreference{true, true}.apply(still);
        layout->addWidget(caption(QStringLiteral("dots, reduced motion")), row, 0);
        layout->addWidget(still, row++, 1, Qt::AlignLeft);
        constexpr std::int64_t GB = 1'000'000'000;
        // The categories add up to 460 GB, while the bars below get a total of 1000 GB, so 540 GB
        // belong to no category.
        const std::map<Category, std::int64_t> usage = {
            {Category::apps, 120 * GB},      {Category::developer, 80 * GB}, {Category::photos, 60 * GB},
            {Category::movies, 40 * GB},     {Category::documents, 30 * GB}, {Category::music, 10 * GB},
            {Category::systemData, 90 * GB}, {Category::caches, 25 * GB},    {Category::trash, 5 * GB}};
        struct Bar {
            const char* title;
            std::map<Category, std::int64_t> categories;
            int rows;
            int width;
        };
        // Beside the two row counts, these cover the edges: no categories at all, and a width too
        // small to give nine categories a pixel each.
        for (const Bar& bar : {Bar{"mini bar, 2 rows", usage, 2, 300}, Bar{"mini bar, 4 rows", usage, 4, 300},
                               Bar{"mini bar, empty", {}, 2, 300}, Bar{"mini bar, 3 pt wide", usage, 2, 3}}) {
            auto* mini = new MiniDiskBar(bar.categories, 1000 * GB, bar.rows);
            mini->setFixedWidth(bar.width);
            layout->addWidget(caption(QString::fromLatin1(bar.title)), row, 0);
            layout->addWidget(mini, row++, 1, Qt::AlignLeft);
        }
        return sheet;
    }};

} // namespace pixelGlyphGallery

} // namespace Spacewren::Gallery
