// Frames of rows leaving a list: the large-files page with 400 files losing 200 of them at once, and the
// candidate list page losing a whole group, its header included. Each frame lays the list out for the
// moment and draws it, dissolving rows and all, as the frame clock does. Offscreen, at the main window's page
// size. Goal: under 8 ms a frame. Run on one core: taskset -c 0 app-page-row-dissolve
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Design/Transition.h"
#include "Spacewren/Desktop/NotificationCenter.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Pages/LargeFilesPage.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/FolderMap.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Spacewren;

namespace {

class SilentCenter : public NotificationCenter {
  public:
    void deliver(const std::string&, const QString&, const QString&) override {}
};

struct Fixture {
    std::filesystem::path home = "/Users/maren";
    DemoEngine engine{home, 0.0};
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    AppSettings settings{defaults, [] { return std::vector<std::string>{}; },
                         [](const std::vector<std::string>&) {}, home};
    FolderMap folderMap{home, std::make_shared<DemoFolderSource>(home, 0.0), std::nullopt,
                        DemoFolderSource::demoBaseline(home)};
    std::unique_ptr<AppModel> model;

    Fixture() {
        AppModel::Hooks hooks;
        hooks.isDemo = true;
        hooks.home = home;
        hooks.applicationSupportDirectory = QDir::tempPath().toStdString() + "/spacewren-bench";
        hooks.notificationCenter = std::make_shared<SilentCenter>();
        model = std::make_unique<AppModel>(engine, settings, &folderMap, hooks);
        model->setHasScanned(true);
    }
};

double frozen = 1000;

// Plays frames of the change over and over between 10 % and 90 % of its 0.7 s, never letting it end.
void playFrames(benchmark::State& state, CandidateListView& list) {
    QImage canvas(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const double start = frozen;
    int frame = 0;
    for (auto _ : state) {
        frozen = start + 0.07 + 0.56 * ((frame++ % 30) / 30.0);
        list.advanceMotion();
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        list.viewport()->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    if (!list.listModel().isMoving() || list.listModel().leavingRows().empty()) {
        state.SkipWithError("the list should be dissolving rows");
    }
}

void BM_LargeFilesDissolve200(benchmark::State& state) {
    Fixture fixture;
    CandidateList files;
    for (int i = 0; i < 400; ++i) {
        files.emplace_back(fixture.home / "Movies" / ("clip-" + std::to_string(i) + ".mov"),
                           4'000'000'000 - i * 1'000'000LL, Wrenbase::CleanupKind::largeFiles,
                           Wrenbase::RebuildCost::irreversible);
    }
    fixture.model->setCandidates(files);
    LargeFilesPage page(*fixture.model);
    page.resize(851, 740);
    page.show();
    QCoreApplication::processEvents();
    // The 200 largest go at once, every row in sight among them.
    fixture.model->setCandidates(CandidateList(files.begin() + 200, files.end()));
    playFrames(state, *page.list());
    state.counters["leaving"] = static_cast<double>(page.list()->listModel().leavingRows().size());
}
BENCHMARK(BM_LargeFilesDissolve200)->Unit(benchmark::kMillisecond);

void BM_CandidateHeaderDissolve(benchmark::State& state) {
    Fixture fixture;
    CandidateList items;
    for (int i = 0; i < 6; ++i) {
        items.emplace_back(fixture.home / "Library/Caches" / ("com.example.app" + std::to_string(i)),
                           90'000'000 - i * 1'000'000LL, Wrenbase::CleanupKind::appCaches,
                           Wrenbase::RebuildCost::automatic);
    }
    for (int i = 0; i < 40; ++i) {
        items.emplace_back(fixture.home / "Library/Logs" / ("log-" + std::to_string(i) + ".log"),
                           1'000'000 - i * 1'000LL, Wrenbase::CleanupKind::logs,
                           Wrenbase::RebuildCost::automatic);
    }
    fixture.model->setCandidates(items);
    CandidatesPage page(*fixture.model, AppSection::junk);
    page.resize(851, 740);
    page.show();
    QCoreApplication::processEvents();
    // The caches group goes whole: its header dissolves with its rows.
    fixture.model->setCandidates(CandidateList(items.begin() + 6, items.end()));
    playFrames(state, *page.list());
}
BENCHMARK(BM_CandidateHeaderDissolve)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Motion::setClock([] { return frozen; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
