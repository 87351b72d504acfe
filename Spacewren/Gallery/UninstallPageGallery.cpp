// The uninstaller of the demo with an app chosen and the files it keeps.
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/ToolPageWaiting.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/UninstallPage.h"
#include "Spacewren/Shell/PageFactory.h"

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace uninstallPageGallery {

std::unique_ptr<QWidget> uninstallerPage() {
    return demoPage([](AppModel& model) { return makePage(AppSection::uninstaller, model, nullptr); });
}

// Chooses the first own app that is not running.
void chosen(QWidget& view) {
    auto& page = pageIn<UninstallPage>(view);
    AppModel& model = demoModel(view);
    settleUntil([&] { return model.installedAppsList().has_value(); });
    const auto running = model.engine().runningApps();
    for (const auto& app : UninstallPage::ownApps(model.installedAppsList())) {
        if (!running.contains(app.bundleID)) {
            page.choose(app);
            settleUntil([&] { return !page.candidates().empty(); });
            return;
        }
    }
}

const Registration chosenApp{"page-uninstaller", [] { return uninstallerPage(); }, chosen};

} // namespace uninstallPageGallery

} // namespace Spacewren::Gallery
