// The overview of the demo: after a scan, with a scan started and left running, with the model's notice, and
// after a scan without Full Disk Access that could read neither the Trash nor Photos.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/OverviewPage.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace overviewPageGallery {

QWidget* overview(AppModel& model) {
    return new OverviewPage(model);
}

const Registration idle{"page-overview-idle", [] { return demoPage(overview); }};

const Registration scanning{
    "page-overview-scanning", [] {
        return demoPage(overview, {.scanned = false, .prepare = [](AppModel& model) { model.startScan(); }});
    }};

const Registration notice{
    "page-overview-notice", [] {
        return demoPage(overview, {.prepare = [](AppModel& model) {
                            model.setLastNotice(
                                QStringLiteral("Moved 2.4 GB to the Trash. Empty it to get the space back."));
                        }});
    }};

void withoutAccess(AppModel& model) {
    model.setHasAccess(false);
    CategorySizes categories = model.categories();
    categories.erase(Wrenbase::Category::trash);
    categories.erase(Wrenbase::Category::photos);
    model.setCategories(categories);
    model.setUnreadable({Wrenbase::Category::photos});
    model.setSuggestion(Wrenbase::Suggestion{Wrenbase::CleanupKind::appCaches, 0,
                                             "Some folders could not be read without Full Disk Access.",
                                             std::nullopt});
}

const Registration noAccess{"page-overview-no-access",
                            [] { return demoPage(overview, {.scanned = true, .prepare = withoutAccess}); }};

} // namespace overviewPageGallery

} // namespace Spacewren::Gallery
