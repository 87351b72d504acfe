// The disk header idle, with notices, busy, stopping and rescanning; the legend with marks and highlight.
#include "Spacewren/Design/HeaderView.h"
#include "Spacewren/Design/LegendView.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Caption.h"
#include "Spacewren/Gallery/Gallery.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace headerGallery {

using Wrenbase::Category;
constexpr std::int64_t GB = 1'000'000'000;

// Stacks one captioned header per state in a single sheet. The layout is installed on the sheet,
// so the captions and headers added to it become the sheet's children and are deleted with it.
std::unique_ptr<QWidget> headers() {
    // The scanning rows build their paths on the home folder that RealHome reports, so their text
    // follows that value and not a fixed one.
    const QString home = QString::fromStdString(Wrenbase::RealHome::url().string());
    auto sheet = std::make_unique<QWidget>();
    sheet->setFixedWidth(720);
    auto* column = new QVBoxLayout(sheet.get());
    column->setSpacing(6);
    // Total first, then available: here 236.4 GB of about 994.7 GB is available, which leaves
    // about 758.3 GB in use.
    const Wrenbase::VolumeUsage volume{994'662'584'320, 236'400'000'000};
    // One row of the sheet. The title goes only to the caption, and is read as Latin-1, so keep it
    // to those characters; the other fields are passed on to HeaderView.
    struct State {
        const char* title;
        std::optional<HeaderView::Busy> status;
        bool scanning;
        bool working;
        bool stoppable;
        std::optional<QString> notice;
        Wrenbase::VolumeUsage volume;
    };
    // The flags vary independently of the status: Autopilot is busy and working without scanning,
    // while a later row is working with no status at all. The last row has 120 GB available of 100
    // GB, where a plain subtraction would give -20 GB in use.
    const std::vector<State> states = {
        {"idle", std::nullopt, false, false, false, std::nullopt, volume},
        {"idle with a notice", std::nullopt, false, false, false,
         QStringLiteral("Moved 214 items to the Trash, 3.2 GB."), volume},
        {"idle with a long notice", std::nullopt, false, false, false,
         QStringLiteral(
             "Freed 12.4 GB. 3 items were skipped because they are open in another app, and 2 were "
             "left alone because they changed since the scan. Run the scan again to see them."),
         volume},
        {"scanning, stoppable",
         HeaderView::Busy{QStringLiteral("Calculating"),
                          home +
                              QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/"
                                             "2F3E1A0B-9C8D-4E7F-A6B5-C4D3E2F1A0B9/Attachments/report.pdf")},
         true, false, true, std::nullopt, volume},
        {"scanning, Rescan disabled", HeaderView::Busy{QStringLiteral("Calculating"), home}, true, false,
         false, std::nullopt, volume},
        {"Autopilot", HeaderView::Busy{QStringLiteral("Autopilot"), QStringLiteral("Looking for idle files")},
         false, true, true, std::nullopt, volume},
        {"working, Rescan disabled", std::nullopt, false, true, false, std::nullopt, volume},
        {"more available than total", std::nullopt, false, false, false, std::nullopt, {100 * GB, 120 * GB}},
    };
    for (const State& s : states) {
        column->addWidget(caption(QString::fromLatin1(s.title)));
        // Whether a header can be stopped is told by the callback itself: a stoppable state passes
        // a function that does nothing but is not empty, the others an empty std::function.
        column->addWidget(new HeaderView(
            s.volume, s.status, s.scanning, s.working, [] {},
            s.stoppable ? std::function<void()>([] {}) : std::function<void()>(), s.notice));
        column->addSpacing(8);
    }
    return sheet;
}

const Registration headerSheet{"header-states", [] { return headers(); }};

// Builds a legend and leaves the category to hover on the widget for the setup step. Documents has
// no entry in the sizes but is in the first set, while photos and caches have both a size and a
// place in the second set.
std::unique_ptr<QWidget> legend(std::optional<Category> highlighted, std::optional<Category> hovered) {
    const std::map<Category, std::int64_t> sizes = {
        {Category::apps, 48 * GB},   {Category::developer, 112 * GB}, {Category::photos, 31 * GB},
        {Category::movies, 12 * GB}, {Category::music, 4 * GB},       {Category::systemData, 86 * GB},
        {Category::caches, 9 * GB},  {Category::trash, 2 * GB}};
    auto view = std::make_unique<LegendView>(
        sizes, std::set<Category>{Category::documents},
        std::set<Category>{Category::photos, Category::caches},
        [](Category c) -> std::function<void()> {
            // System data is the one category that gets an empty function in place of an action,
            // so the picture holds both kinds of cell.
            if (c == Category::systemData) {
                return {};
            }
            return [] {};
        },
        [] {}, highlighted, [](Category, bool) {});
    view->setFixedWidth(860);
    // The setup step receives nothing but the widget, so the choice travels as a property. It is
    // the category's integer value, or -1 for no hover.
    view->setProperty("galleryHover", hovered ? static_cast<int>(*hovered) : -1);
    return view;
}

// Pair this only with views from legend(). A missing property reads as 0, not -1, and would pass
// the check below as a real category; the cast also relies on the widget being a LegendView.
void hover(QWidget& widget) {
    const int hovered = widget.property("galleryHover").toInt();
    if (hovered >= 0) {
        static_cast<LegendView&>(widget).cell(static_cast<Category>(hovered))->setHovering(true);
    }
}

const Registration legendPlain{"legend-marks", [] { return legend(std::nullopt, Category::movies); }, hover};
const Registration legendHighlighted{"legend-highlighted",
                                     [] { return legend(Category::developer, std::nullopt); }, hover};
// Has no sizes, marks or actions. It also takes no setup, because this view never sets the
// galleryHover property.
const Registration legendEmpty{"legend-before-scan", [] {
                                   auto view = std::make_unique<LegendView>(
                                       std::map<Category, std::int64_t>{}, std::set<Category>{},
                                       std::set<Category>{}, [](Category) { return std::function<void()>(); },
                                       [] {}, std::nullopt, [](Category, bool) {});
                                   view->setFixedWidth(860);
                                   return view;
                               }};

} // namespace headerGallery

} // namespace Spacewren::Gallery
