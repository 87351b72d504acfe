// The History page over the demo's deletion log, and with nothing removed yet.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/HistoryPage.h"
#include "Spacewren/Pages/HistoryPageHost.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace historyPageGallery {

const Registration history{
    "page-history", [] { return demoPage([](AppModel& model) { return new HistoryPageHost(model); }); }};

const Registration empty{"page-history-empty", [] {
                             return demoPage(
                                 [](AppModel& model) {
                                     return new HistoryPage({}, HistoryPage::EntrySet{}, false,
                                                            model.settings().freedTotal(), {}, {}, {}, {});
                                 },
                                 {.scanned = false, .prepare = {}});
                         }};

} // namespace historyPageGallery

} // namespace Spacewren::Gallery
