// The overview of the demo: after a scan, and with a scan started and left running.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/OverviewPage.h"

namespace Spacewren::Gallery {

namespace {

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

} // namespace

} // namespace Spacewren::Gallery
