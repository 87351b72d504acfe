// The sidebar at the main window's height: after the demo scan, during a scan, and without Full Disk Access.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Shell/SidebarView.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace sidebarGallery {

using Wrenbase::Category;
constexpr std::int64_t GB = 1'000'000'000;

std::unique_ptr<QWidget> sidebar(std::function<void(AppModel&)> prepare) {
    return demoPage(
        [](AppModel& model) { return new SidebarView(model); },
        {.scanned = true, .prepare = std::move(prepare), .size = {SidebarView::columnWidth, 740}});
}

const Registration idle{"page-sidebar-idle",
                        [] { return sidebar([](AppModel& model) { model.select(AppSection::junk); }); }};

// Part way through a scan: the Trash is sized, the candidate sections are still being measured. Set by hand
// so that the picture does not depend on how far the demo's own scan has got.
const Registration scanning{
    "page-sidebar-scanning", [] {
        return sidebar([](AppModel& model) {
            model.setHasScanned(false);
            model.setCategories({{Category::apps, 48 * GB},
                                 {Category::developer, 31 * GB},
                                 {Category::trash, 2'400'000'000}});
            model.setIsScanning(true);
            model.setStatus(ScanStatus::makeBusy(QStringLiteral("Calculating"), QStringLiteral("/Users")));
            model.select(AppSection::largeFiles);
        });
    }};

const Registration access{"page-sidebar-access", [] {
                              return sidebar([](AppModel& model) {
                                  model.setHasAccess(false);
                                  model.select(AppSection::settings);
                              });
                          }};

} // namespace sidebarGallery

} // namespace Spacewren::Gallery
