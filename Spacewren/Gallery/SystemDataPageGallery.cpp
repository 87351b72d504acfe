// The system-data page of the demo, measured, with its part rows.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/ToolPageWaiting.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/SystemDataPage.h"
#include "Spacewren/Shell/PageFactory.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace systemDataPageGallery {

std::unique_ptr<QWidget> systemDataPage() {
    return demoPage([](AppModel& model) { return makePage(AppSection::systemData, model, nullptr); });
}

void measured(QWidget& view) {
    auto& page = pageIn<SystemDataPage>(view);
    settleUntil([&] { return demoModel(view).systemDataReport() && !page.isMeasuring(); });
}

const Registration measuredPage{"page-system-data", [] { return systemDataPage(); }, measured};

} // namespace systemDataPageGallery

} // namespace Spacewren::Gallery
