// The simulators page: the demo's devices and runtimes, and the live page on a machine without the simulator
// tool.
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Desktop/NotificationCenter.h"
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Gallery/ToolPageWaiting.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/SimulatorsPage.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/FolderMap.h"
#include "Spacewren/Services/LiveEngine.h"
#include "Spacewren/Shell/PageFactory.h"

#include "Platform/UserDefaults.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace simulatorsPageGallery {

// Drops what the model would announce, so that drawing the page puts no notification on the
// desktop.
class SilentCenter : public NotificationCenter {
  public:
    void deliver(const std::string&, const QString&, const QString&) override {}
};

// The live engine over an empty home of its own: on this system it finds no simulator tool.
class LiveSimulatorsView : public QWidget {
  public:
    LiveSimulatorsView()
        : home_(folder_.path().toStdString()), defaults_(Platform::UserDefaults::inMemory()),
          settings_(
              defaults_, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {},
              home_),
          engine_(settings_, environment(home_)),
          folderMap_(home_, std::make_shared<DemoFolderSource>(home_, 0.05), std::nullopt,
                     DemoFolderSource::demoBaseline(home_)) {
        AppModel::Hooks hooks;
        hooks.home = home_;
        // The same folder that environment() gives the engine; the two have to stay equal for the
        // model and the engine to share it.
        hooks.applicationSupportDirectory = home_ / "support";
        hooks.notificationCenter = std::make_shared<SilentCenter>();
        // A fixed answer, so the picture does not depend on the rights of the process that draws
        // it.
        hooks.hasFullDiskAccess = [] { return true; };
        model_ = std::make_unique<AppModel>(engine_, settings_, &folderMap_, hooks);
        setFixedSize(demoPageWidth, demoPageHeight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makePage(AppSection::simulators, *model_, nullptr));
        // Comes last, when the page is already in place below this widget.
        MotionPreference{.enabled = false}.apply(this);
    }

    // Deletes the page while the model is still alive. Left to the QWidget destructor, the
    // children would go only after the members of this class, and the page would outlive the model
    // it was built on.
    ~LiveSimulatorsView() override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
    }

  private:
    // Static because it runs in the constructor's initialiser list, before the engine exists; it
    // uses only the path it is given.
    static LiveEngine::Environment environment(const std::filesystem::path& home) {
        LiveEngine::Environment environment;
        environment.home = home;
        environment.applicationFolder = home / "support";
        return environment;
    }

    // The order of these members matters. Each is built from those above it, and destruction runs
    // backwards: the model goes first, the temporary folder last.
    QTemporaryDir folder_;
    std::filesystem::path home_;
    Platform::UserDefaults defaults_;
    AppSettings settings_;
    LiveEngine engine_;
    FolderMap folderMap_;
    std::unique_ptr<AppModel> model_;
};

// Waits until the page has an answer. The text must match the page's own waiting message exactly;
// if the two differed, the first test would hold at once and only isWorking() would be left to
// wait for.
void loaded(QWidget& view) {
    auto& page = pageIn<SimulatorsPage>(view);
    settleUntil([&] {
        return page.emptyText() != QStringLiteral("Asking Xcode for simulators…") && !page.isWorking();
    });
}

const Registration demo{
    "page-simulators",
    [] { return demoPage([](AppModel& model) { return makePage(AppSection::simulators, model, nullptr); }); },
    loaded};
const Registration notInstalled{"page-simulators-not-installed",
                                [] { return std::unique_ptr<QWidget>(new LiveSimulatorsView); }, loaded};

} // namespace simulatorsPageGallery

} // namespace Spacewren::Gallery
