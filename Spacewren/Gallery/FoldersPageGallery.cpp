// The Folders page over the demo's folder map: the home folder as rows and as a treemap, a folder below it,
// a search with no match, and the first moment while the folder is still being listed.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/FoldersPage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace foldersPageGallery {

// Lets the demo map list and measure the open folder.
void settle(AppModel& model) {
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && (!model.folderMap().sortedChildren(model.folderMap().current()) ||
                                      !model.folderMap().measuring().empty())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
}

std::unique_ptr<QWidget> folders(bool showsMap, std::function<void(FoldersPage&)> change = {}) {
    return demoPage([showsMap, change](AppModel& model) {
        auto* page = new FoldersPage(model, model.folderMap());
        page->setShowsMap(showsMap);
        if (change) {
            change(*page);
        }
        return page;
    });
}

void settleView(QWidget& view) {
    settle(demoModel(view));
}

const Registration list{"page-folders-list", [] { return folders(false); }, settleView};
const Registration map{"page-folders-map", [] { return folders(true); }, settleView};
const Registration below{"page-folders-subfolder", [] { return folders(false); },
                         [](QWidget& view) {
                             AppModel& model = demoModel(view);
                             settle(model);
                             // The largest folder of home, opened as a click on its row would.
                             if (auto children =
                                     model.folderMap().sortedChildren(model.folderMap().current())) {
                                 for (const auto& child : *children) {
                                     if (child.isFolder && child.isReadable) {
                                         model.folderMap().setCurrent(child.url);
                                         break;
                                     }
                                 }
                             }
                             settle(model);
                         }};
const Registration noMatch{"page-folders-no-match",
                           [] { return folders(false, [](FoldersPage& page) { page.setSearch("zzzz"); }); },
                           settleView};
const Registration looking{"page-folders-looking", [] { return folders(false); }};

} // namespace foldersPageGallery

} // namespace Spacewren::Gallery
