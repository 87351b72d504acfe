// The Folders page over a real folder of 100,000 files: opening it (listing off the main thread, then the
// first paint of the page), a refresh of the page from the listed folder, and scrolling the list by a screen.
// Run on one core: taskset -c 0 app-folders-list
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/FoldersPage.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/DemoEngine.h"
#include "Spacewren/Services/LiveFolderSource.h"
#include "Spacewren/Services/NotificationCenter.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace Spacewren;
namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 100'000;

class SilentCenter : public NotificationCenter {
  public:
    void deliver(const std::string&, const QString&, const QString&) override {}
};

// A home folder with one folder of 100,000 small files, made once.
struct Fixture {
    QTemporaryDir root;
    fs::path home;
    fs::path big;
    DemoEngine engine;
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    AppSettings settings;
    FolderMap map;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<FoldersPage> page;

    Fixture()
        : home(root.path().toStdString()), big(home / "big"), engine(home, 0.0),
          settings(
              defaults, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {},
              home),
          map(home, std::make_shared<LiveFolderSource>(), std::nullopt, std::nullopt) {
        fs::create_directories(big);
        for (int i = 0; i < fileCount; ++i) {
            const std::string path = (big / ("file-" + std::to_string(i) + ".dat")).string();
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                if (::write(fd, "x", 1) < 0) {
                    break;
                }
                ::close(fd);
            }
        }
        AppModel::Hooks hooks;
        hooks.isDemo = true;
        hooks.home = home;
        hooks.applicationSupportDirectory = home / "support";
        hooks.notificationCenter = std::make_shared<SilentCenter>();
        model = std::make_unique<AppModel>(engine, settings, &map, hooks);
        page = std::make_unique<FoldersPage>(*model, map);
        page->resize(851, 740);
        page->setAttribute(Qt::WA_DontShowOnScreen, true);
        page->show();
        waitFor([this] { return map.sorted().contains(FolderMap::pathKey(map.current())); });
    }

    // Runs the event loop until `done`; answers the longest single turn, the longest the window stalls.
    template <typename Done> static double waitFor(Done done) {
        const QDeadlineTimer deadline(120'000);
        double longest = 0;
        QElapsedTimer turn;
        while (!done() && !deadline.hasExpired()) {
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
        }
        QCoreApplication::processEvents();
        return longest;
    }
};

// Made on first use and torn down by main() while the application still exists: widgets and the map's
// pool work must end before QApplication does, never in static destruction after it.
std::unique_ptr<Fixture> shared;

Fixture& fixture() {
    if (!shared) {
        shared = std::make_unique<Fixture>();
    }
    return *shared;
}

// Opening the folder from nothing known: listing in the pool, sorting, the page's rows and its first paint.
void BM_OpenAndFirstPaint(benchmark::State& state) {
    Fixture& f = fixture();
    double longestTurn = 0;
    for (auto _ : state) {
        f.map.setCurrent(f.home);
        f.map.invalidateSubtree(f.big);
        longestTurn = std::max(longestTurn, Fixture::waitFor([&f] {
                                   return f.map.sorted().contains(FolderMap::pathKey(f.big)) &&
                                          f.page->body() == FoldersPage::Body::rows;
                               }));
        benchmark::DoNotOptimize(f.page->grab());
    }
    state.counters["longestTurnMs"] = longestTurn;
    state.counters["rows"] = double(f.page->rows().size());
    state.counters["more"] = f.page->moreRows() ? double(f.page->moreRows()->first) : 0;
}
BENCHMARK(BM_OpenAndFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The page's own main-thread work on a change of the map: filtering 100,000 children, 300 rows, the note.
void BM_RefreshOnMainThread(benchmark::State& state) {
    Fixture& f = fixture();
    if (f.map.current() != f.big) {
        f.map.setCurrent(f.big);
        Fixture::waitFor([&f] { return f.page->body() == FoldersPage::Body::rows; });
    }
    for (auto _ : state) {
        f.page->refresh();
    }
}
BENCHMARK(BM_RefreshOnMainThread)->Unit(benchmark::kMillisecond);

// One screen of scrolling: the list's viewport moved by its height and painted.
void BM_ScrollOneScreen(benchmark::State& state) {
    Fixture& f = fixture();
    QListView* list = f.page->listView();
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + list->viewport()->height();
        bar->setValue(next > bar->maximum() ? 0 : next);
        benchmark::DoNotOptimize(list->viewport()->grab());
    }
    const QModelIndex first = list->indexAt(QPoint(1, 1));
    const QModelIndex last = list->indexAt(QPoint(1, list->viewport()->height() - 2));
    state.counters["rowsOnScreen"] = double(last.row() - first.row() + 1);
}
BENCHMARK(BM_ScrollOneScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (shared) {
        shared->page.reset();
        shared->model.reset();
        shared->map.stopMeasuring();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        shared.reset();
    }
    return 0;
}
