// The Duplicates page of the demo: before a search, while it compares, and with the sets it found.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/DuplicatesPage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace duplicatesPageGallery {

std::unique_ptr<QWidget> duplicates(std::function<void(AppModel&)> prepare) {
    return demoPage([](AppModel& model) { return new DuplicatesPage(model, model.duplicates()); },
                    {.scanned = true, .prepare = std::move(prepare)});
}

const Registration intro{"page-duplicates-intro", [] { return duplicates({}); }};
const Registration comparing{
    "page-duplicates-comparing",
    [] { return duplicates([](AppModel& model) { model.duplicates().start(model.engine()); }); }};
const Registration found{"page-duplicates-found", [] {
                             return duplicates([](AppModel& model) {
                                 model.duplicates().start(model.engine());
                                 const QDeadlineTimer deadline(20'000);
                                 while (!model.duplicates().groups() && !deadline.hasExpired()) {
                                     QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                                     QThread::msleep(2);
                                 }
                             });
                         }};

} // namespace duplicatesPageGallery

} // namespace Spacewren::Gallery
