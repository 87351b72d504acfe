// The large files of the demo: sorted by size with two files ticked, sorted by last use, and the states
// before a result.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/LargeFilesPage.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace largeFilesPageGallery {

QWidget* largeFiles(AppModel& model) {
    return new LargeFilesPage(model);
}

void tickTwo(AppModel& model) {
    auto found = model.grouped().find(AppSection::largeFiles);
    if (found == model.grouped().end()) {
        return;
    }
    IdentifierSet selection;
    for (std::size_t i = 0; i < found->second.size() && i < 2; ++i) {
        selection.insert(found->second[i].id);
    }
    model.setSelection(selection);
}

const Registration sized{"page-large-files", [] { return demoPage(largeFiles, {.prepare = tickTwo}); }};

const Registration byLastUse{"page-large-files-last-opened", [] {
                                 auto view = demoPage(largeFiles);
                                 if (auto* page = view->findChild<LargeFilesPage*>()) {
                                     page->setOrder(LargeFilesPage::Order::lastUsed);
                                 }
                                 return view;
                             }};

const Registration stopped{"page-large-files-stopped",
                           [] { return demoPage(largeFiles, {.scanned = false, .prepare = {}}); }};

const Registration scanning{
    "page-large-files-scanning", [] {
        return demoPage(largeFiles,
                        {.scanned = false, .prepare = [](AppModel& model) { model.startScan(); }});
    }};

} // namespace largeFilesPageGallery

} // namespace Spacewren::Gallery
