// The iCloud and backups page of the demo: every section with a backup and a download ticked; still
// loading; nothing found; the backups folder unreadable with only the access notice to show.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/CloudPage.h"
#include "Spacewren/Pages/PageScrollArea.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QThread>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace cloudPageGallery {

std::unique_ptr<QWidget> cloudPage(const std::function<void(AppModel&)>& prepare = {}) {
    return demoPage([](AppModel& model) { return new CloudPage(model); },
                    {.scanned = true, .prepare = prepare});
}

void waitForLists(QWidget& view) {
    auto* page = view.findChild<CloudPage*>();
    const QDeadlineTimer deadline(30'000);
    while (!page->loaded() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
}

void setEmpty(AppModel& model, bool unreadable) {
    model.setCloudBackupsUnreadable(unreadable);
    model.setCloudBackups(std::vector<Wrenbase::DeviceBackup>{});
    model.setCloudDownloads(std::vector<Wrenbase::CloudFile>{});
    model.setCloudAttachments(std::vector<Wrenbase::CloudFile>{});
}

const Registration lists{"page-cloud", [] { return cloudPage(); },
                         [](QWidget& view) {
                             waitForLists(view);
                             auto* page = view.findChild<CloudPage*>();
                             page->toggleBackup(page->backupRows().at(1)->path());
                             page->toggleDownload(page->downloadRows().at(0)->path());
                             QCoreApplication::processEvents();
                         }};

// Scrolled to the end: the attachments with their preview and folder buttons.
const Registration attachments{"page-cloud-attachments", [] { return cloudPage(); },
                               [](QWidget& view) {
                                   waitForLists(view);
                                   auto* scroller = view.findChild<PageScrollArea*>();
                                   scroller->verticalScrollBar()->setValue(
                                       scroller->verticalScrollBar()->maximum());
                                   QCoreApplication::processEvents();
                               }};

const Registration loading{"page-cloud-loading", [] { return cloudPage(); }};

const Registration empty{"page-cloud-empty",
                         [] { return cloudPage([](AppModel& model) { setEmpty(model, false); }); }};

const Registration unreadable{"page-cloud-unreadable",
                              [] { return cloudPage([](AppModel& model) { setEmpty(model, true); }); }};

} // namespace cloudPageGallery

} // namespace Spacewren::Gallery
