// The usage bar at rest, pointed at, scanning and bursting, each drawn at a fixed moment.
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Gallery/Gallery.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace pixelBarGallery {

using Wrenbase::Category;

constexpr std::int64_t GB = 1'000'000'000;

// The segments add up to 501 GB. Against the 1000 GB set in bar(), that leaves 499 GB as the free
// area.
std::map<Category, std::int64_t> sampleDisk() {
    return {
        {Category::apps, 62 * GB},       {Category::developer, 48 * GB}, {Category::photos, 120 * GB},
        {Category::movies, 80 * GB},     {Category::documents, 45 * GB}, {Category::music, 12 * GB},
        {Category::systemData, 55 * GB}, {Category::caches, 70 * GB},    {Category::trash, 9 * GB},
    };
}

// Gives the bar a clock that stands still. Its motions move on only when this is called again with
// a later time, which makes each picture repeatable.
void atTime(PixelBarView& bar, double time) {
    bar.setClock([time] { return time; });
}

// The clock is fixed before the categories are set, so anything that starts with them starts at
// fixedTime. The height follows the rows: 18 rows give 18 * 6 + 44 = 152 pixels, and 6 rows give
// 80. The constant seed keeps the pixel pattern the same from run to run.
std::unique_ptr<QWidget> bar(int width = 1000, int rows = 18) {
    auto view = std::make_unique<PixelBarView>();
    atTime(*view, fixedTime);
    view->setRows(rows);
    view->setSeed(7);
    view->setCategories(sampleDisk());
    view->setTotalBytes(1000 * GB);
    view->setFixedSize(width, rows * 6 + 44);
    return view;
}

// The cast is unchecked, so use it only on widgets built as a PixelBarView, as bar() does.
PixelBarView& asBar(QWidget& widget) {
    return static_cast<PixelBarView&>(widget);
}

// Points at the middle of a segment (the free area when `category` is none) and lets the emphasis settle.
void hoverOver(PixelBarView& view, std::optional<Category> category) {
    // Extents are taken at the view's current time, before the clock moves. The free area is the
    // extent without a category, so an empty optional matches it by plain comparison. When nothing
    // matches, no hover is set, though the clock still moves on.
    for (const PixelBarView::Extent& extent : view.barSegments(view.now(), false)) {
        if (extent.category == category) {
            view.hoverAt(QPointF((extent.start + extent.end) / 2, 80));
            break;
        }
    }
    // Must follow hoverAt: the emphasis begins at fixedTime and has one second to finish by the
    // new time.
    atTime(view, fixedTime + 1);
}

const Registration idle{"pixel-bar-idle", [] { return bar(); }};

const Registration hoverPhotos{"pixel-bar-hover-photos", [] { return bar(); },
                               [](QWidget& widget) { hoverOver(asBar(widget), Category::photos); }};

const Registration hoverFree{"pixel-bar-hover-free", [] { return bar(); },
                             [](QWidget& widget) { hoverOver(asBar(widget), std::nullopt); }};

const Registration hoverFirst{"pixel-bar-hover-edge-label", [] { return bar(); },
                              [](QWidget& widget) { hoverOver(asBar(widget), Category::apps); }};

const Registration highlighted{"pixel-bar-highlighted-developer", [] { return bar(); },
                               [](QWidget& widget) {
                                   // Set while the clock still reads fixedTime; the jump of one
                                   // second on the next line then shows the highlight settled.
                                   asBar(widget).setHighlighted(Category::developer);
                                   atTime(asBar(widget), fixedTime + 1);
                               }};

const Registration scanning{"pixel-bar-scanning", [] {
                                auto view = bar();
                                // Set during the build and with the clock left at fixedTime, so
                                // the scan is drawn at that one moment and needs no setup.
                                asBar(*view).setLeadingEdge(Category::caches);
                                return view;
                            }};

// Caches shrink from 70 GB to 10 GB and the Trash is emptied: both segments throw off particles.
void shrink(QWidget& widget, double after) {
    PixelBarView& view = asBar(widget);
    auto smaller = sampleDisk();
    smaller[Category::caches] = 10 * GB;
    smaller[Category::trash] = 0;
    // The change has to be made while the clock reads fixedTime, since that is when the burst
    // begins; moving the clock afterwards shows it `after` seconds in. The used space falls from
    // 501 GB to 432 GB, so the free area grows from 499 GB to 568 GB.
    view.setCategories(smaller);
    atTime(view, fixedTime + after);
}

// This and the next two entries are one and the same burst, with equal data and seed, seen after
// 0.15, 0.4 and 0.8 seconds.
const Registration burstEarly{"pixel-bar-burst-early", [] { return bar(); },
                              [](QWidget& widget) { shrink(widget, 0.15); }};
const Registration burstMid{"pixel-bar-burst-mid", [] { return bar(); },
                            [](QWidget& widget) { shrink(widget, 0.4); }};
const Registration burstLate{"pixel-bar-burst-late", [] { return bar(); },
                             [](QWidget& widget) { shrink(widget, 0.8); }};

const Registration grow{"pixel-bar-growing", [] { return bar(); },
                        [](QWidget& widget) {
                            PixelBarView& view = asBar(widget);
                            auto larger = sampleDisk();
                            // Movies go from 80 GB to 200 GB, which raises the used space to 621
                            // GB and still fits in the 1000 GB total.
                            larger[Category::movies] = 200 * GB;
                            view.setCategories(larger);
                            atTime(view, fixedTime + 0.3);
                        }};

const Registration reduced{"pixel-bar-reduced-motion-shrink", [] { return bar(); },
                           [](QWidget& widget) {
                               // Applied before shrink(), so that the preference is already in
                               // force when the categories change.
                               MotionPreference{false, false}.apply(&widget);
                               shrink(widget, 0.1);
                           }};

// The welcome page's fixed illustration.
const Registration onboarding{"pixel-bar-onboarding", [] {
                                  auto view = std::make_unique<PixelBarView>();
                                  atTime(*view, fixedTime);
                                  view->setRows(16);
                                  view->setSeed(7);
                                  // Small bare numbers stand in for bytes here, as the shares are
                                  // what shape the bar: they add up to 314 of the 360 set below,
                                  // leaving 46, or about 13%, free.
                                  view->setCategories({{Category::apps, 50},
                                                       {Category::developer, 30},
                                                       {Category::photos, 55},
                                                       {Category::movies, 40},
                                                       {Category::documents, 40},
                                                       {Category::music, 12},
                                                       {Category::systemData, 32},
                                                       {Category::caches, 45},
                                                       {Category::trash, 10}});
                                  view->setTotalBytes(360);
                                  view->setFixedSize(560, 16 * 6 + 44);
                                  return view;
                              }};

// A hard case for pointing: by share alone, 12 GB of music in 1000 GB would get about 3.6 of the
// 300 pixels.
const Registration narrow{"pixel-bar-narrow", [] { return bar(300, 6); },
                          [](QWidget& widget) { hoverOver(asBar(widget), Category::music); }};

} // namespace pixelBarGallery

} // namespace Spacewren::Gallery
