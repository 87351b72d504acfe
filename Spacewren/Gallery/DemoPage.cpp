/*
 * Puts a page on top of a private demo application, so that it can be shown without the user's
 * settings or notifications. `demoPage` first constructs the view, which builds the engine,
 * settings, folder map and model and, if asked, runs a scan to its end. Only then does it run
 * `prepare`, build the page, fix the height and turn motion off. The page reads the model for its
 * whole life, so the view owns both and deletes the page first.
 */
#include "Spacewren/Gallery/DemoPage.h"

#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Desktop/NotificationCenter.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/FolderMap.h"

#include "Platform/UserDefaults.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace demoPageParts {

// Drops each notification, so a scan in the gallery posts nothing to the desktop.
class SilentCenter : public NotificationCenter {
  public:
    void deliver(const std::string&, const QString&, const QString&) override {}
};

// Holds the demo's engine, settings, map and model for as long as the page is shown.
class DemoPageView : public QWidget {
  public:
    // Members are initialised in the order they are declared, so `home_` is ready when the engine,
    // settings and folder map take it.
    DemoPageView(bool scanned, QSize size)
        : home_(Wrenbase::RealHome::url()), engine_(home_, 0.05),
          defaults_(Platform::UserDefaults::inMemory()),
          settings_(
              defaults_, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {},
              home_),
          folderMap_(home_, std::make_shared<DemoFolderSource>(home_, 0.05), std::nullopt,
                     DemoFolderSource::demoBaseline(home_)) {
        AppModel::Hooks hooks;
        hooks.isDemo = true;
        hooks.home = home_;
        hooks.applicationSupportDirectory = QDir::tempPath().toStdString() + "/spacewren-gallery";
        hooks.notificationCenter = std::make_shared<SilentCenter>();
        hooks.settleDelay = std::chrono::milliseconds(0);
        model_ = std::make_unique<AppModel>(engine_, settings_, &folderMap_, hooks);
        if (scanned) {
            model_->startScan();
            const QDeadlineTimer deadline(30'000);
            // Waits until no scan is running and one has finished, handling events meanwhile.
            // After 30 seconds it gives up, and the page is built over whatever the model holds.
            while ((model_->isScanning() || !model_->hasScanned()) && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(2);
            }
        }
        // Handling an event can queue another, so several turns are taken; this also happens when
        // no scan was asked for.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        setFixedWidth(size.width());
        // A height of 0 stays open here, because `demoPage` can only work it out once the page
        // exists.
        if (size.height() > 0) {
            setFixedHeight(size.height());
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    // Left to itself, QWidget would delete its children only after the members, the model among
    // them, were destroyed.
    ~DemoPageView() override {
        // The page goes before the model it reads.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
    }

    AppModel& model() { return *model_; }

  private:
    std::filesystem::path home_;
    DemoEngine engine_;
    Platform::UserDefaults defaults_;
    AppSettings settings_;
    FolderMap folderMap_;
    // Declared last and so destroyed first, since it was built over the engine, settings and map
    // above.
    std::unique_ptr<AppModel> model_;
};

} // namespace demoPageParts

std::unique_ptr<QWidget> demoPage(const std::function<QWidget*(AppModel&)>& build,
                                  const DemoPageOptions& options) {
    auto view = std::make_unique<demoPageParts::DemoPageView>(options.scanned, options.size);
    // Calling an empty `std::function` would throw, so an unset `prepare` is skipped.
    if (options.prepare) {
        options.prepare(view->model());
    }
    // Adding the page to the layout makes it a child of the view, which from then on owns it.
    view->layout()->addWidget(build(view->model()));
    if (options.size.height() <= 0) {
        view->setFixedHeight(view->layout()->sizeHint().height());
    }
    MotionPreference{.enabled = false}.apply(view.get());
    return view;
}

// The cast is unchecked: pass only a view that came from `demoPage`.
AppModel& demoModel(QWidget& demoPageView) {
    return static_cast<demoPageParts::DemoPageView&>(demoPageView).model();
}

} // namespace Spacewren::Gallery
