// The application as `spacewren` starts it (one instance, quitting, SIGTERM), over an engine whose removal
// waits for the test, or (with "--hold-scan") whose scan holds a thread of the task pool that never ends, as
// a walker the system gives no core would. Everything it touches lies in $SLOW_REMOVAL_FOLDER:
//   home/            the home; each item of the removal is a file or folder there, named on the command line
//                    after "--remove" (the other arguments go to the application)
//   scanning         made when the held scan has begun
//   removing         made when the removal has begun
//   release          made by the test: the removal goes on
//   removed.log      one line per item removed
//   window.log       "shown" and "hidden" as the main window comes and goes
#include "Spacewren/Services/DetachedTask.h"
#include "Spacewren/Services/SettingsTable.h"
#include "Spacewren/Services/WorkPool.h"
#include "Spacewren/Shell/SpacewrenMain.h"

#include "Support/App/FakeEngine.h"

#include <QEvent>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace Spacewren;

namespace {

void append(const fs::path& file, const std::string& line) {
    std::ofstream(file, std::ios::app) << line << '\n';
}

// A scan that finds nothing (or is held), and a removal that begins, waits for "release", then removes each
// item.
class SlowRemovalEngine : public TestSupport::FakeEngine {
  public:
    SlowRemovalEngine(fs::path folder, bool holdScan) : folder_(std::move(folder)), holdScan_(holdScan) {}

    std::unique_ptr<ScanStream> scan() override {
        auto stream = std::make_unique<ScanStream>();
        if (holdScan_) {
            // Deaf to the stop as well: the thread never gets to look at it.
            taskPool().start(inBackground([folder = folder_] {
                append(folder / "scanning", "");
                for (;;) {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            }));
            return stream;
        }
        QTimer::singleShot(0, [sink = stream->sink()] {
            sink.send(Wrenbase::ScanEvent{Wrenbase::ScanEvent::Finished{}});
            sink.finish();
        });
        return stream;
    }

    QFuture<Wrenbase::RemovalResult> remove(const std::vector<Wrenbase::CleanupCandidate>& candidates,
                                            Wrenbase::RemovalMode) override {
        return DetachedTask::run([candidates, folder = folder_] {
            append(folder / "removing", "");
            while (!fs::exists(folder / "release")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            for (const auto& candidate : candidates) {
                fs::remove_all(candidate.url);
                append(folder / "removed.log", candidate.url.filename().string());
            }
            return Wrenbase::RemovalResult{candidates, {}, {}, 0, std::nullopt};
        });
    }

  private:
    fs::path folder_;
    bool holdScan_;
};

// Writes the window's comings and goings.
class WindowLog : public QObject {
  public:
    explicit WindowLog(fs::path file) : file_(std::move(file)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            append(file_, event->type() == QEvent::Show ? "shown" : "hidden");
        }
        return false;
    }

  private:
    fs::path file_;
};

} // namespace

int main(int argc, char** argv) {
    const char* folderVariable = std::getenv("SLOW_REMOVAL_FOLDER");
    if (folderVariable == nullptr) {
        return 2;
    }
    const fs::path folder = folderVariable;
    std::vector<char*> arguments;
    std::vector<fs::path> items;
    bool holdScan = false;
    for (int index = 0; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--hold-scan") {
            holdScan = true;
        } else if (std::string_view(argv[index]) == "--remove" && index + 1 < argc) {
            items.push_back(folder / "home" / argv[++index]);
        } else {
            arguments.push_back(argv[index]);
        }
    }

    StartupServices services;
    services.standardDefaults = [folder] {
        Platform::UserDefaults defaults(folder / "settings.json");
        defaults.set(Settings::onboardingCompleted.key, true);
        return defaults;
    };
    services.applicationFolder = [folder] {
        fs::create_directories(folder / "application");
        return folder / "application";
    };
    services.makeLiveEngine = [folder, holdScan](AppSettings&) {
        return std::make_unique<SlowRemovalEngine>(folder, holdScan);
    };
    services.hasFullDiskAccess = [] { return true; };
    services.startUpdater = []() -> SoftwareUpdater* { return nullptr; };
    services.home = folder / "home";
    services.modelHooks.settleDelay = std::chrono::milliseconds(0);

    WindowLog windowLog(folder / "window.log");
    return runSpacewren(
        static_cast<int>(arguments.size()), arguments.data(), std::move(services),
        [&windowLog, items](SpacewrenApp& application) {
            application.mainWindow()->installEventFilter(&windowLog);
            AppModel& model = application.model();
            // The removal begins once the first scan is through, as a user's would.
            auto begin = [&model, items] {
                std::vector<Wrenbase::CleanupCandidate> candidates;
                for (const fs::path& item : items) {
                    candidates.emplace_back(item, 819'000'000, Wrenbase::CleanupKind::appCaches,
                                            Wrenbase::RebuildCost::automatic);
                }
                model.removeCandidates(candidates, QStringLiteral("Deleting"), CleaningMode::safe, true,
                                       false);
            };
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection =
                QObject::connect(&model, &AppModel::isScanningChanged, &model, [&model, begin, connection] {
                    if (!model.isScanning() && model.hasScanned()) {
                        QObject::disconnect(*connection);
                        QTimer::singleShot(0, &model, begin);
                    }
                });
        });
}
