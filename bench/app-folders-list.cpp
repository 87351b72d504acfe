// The Folders page over a real folder of 100,000 files: every main-thread turn of a round through it (a new
// scan dropping its listing, opening it, a refresh, "Measure again", leaving it), the page's refresh alone
// and scrolling the list by a screen. Goal: no turn over 16 ms. Run on two cores: taskset -c 0,1
// app-folders-list
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Desktop/NotificationCenter.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/FoldersPage.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/LiveFolderSource.h"
#include "Spacewren/Services/WorkPool.h"

#include "Platform/UserDefaults.h"

#include "MainThreadTurns.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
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

// Counts the paints of a widget: a turn that shows rows has drawn them.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// A home folder with one folder of 100,000 small files, made once, and the page shown over it (offscreen, so
// every paint happens in a turn of the event loop as on a screen).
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
    PaintCounter painted;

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
        page->show();
        page->listView()->viewport()->installEventFilter(&painted);
        MainThreadTurns turns;
        turns.until([this] { return shows(home); });
    }

    // The page shows `folder`'s rows and has drawn them.
    bool shows(const fs::path& folder) {
        if (map.current() != folder || !map.sorted().contains(FolderMap::pathKey(folder)) ||
            page->body() != FoldersPage::Body::rows || page->rows().empty() ||
            page->rows().front().item().url.parent_path() != folder) {
            painted.paints = 0;
            return false;
        }
        return painted.paints > 0;
    }

    // Opens `folder` as a click would and waits until its rows are drawn.
    void open(MainThreadTurns& turns, const fs::path& folder) {
        painted.paints = 0;
        turns.run([&] { map.setCurrent(folder); });
        turns.until([&] { return shows(folder); });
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

void report(benchmark::State& state, const std::string& name, const MainThreadTurns& turns) {
    state.counters[name + "LongestTurnMs"] = turns.longestMs();
    state.counters[name + "TurnsOver16ms"] = turns.overGoal();
}

// A user's round through the big folder, every main-thread turn timed, each step apart:
// - newScan: a finished scan hands the map new sizes while home is open: every listing is dropped, the big
//   folder's 100,000 entries among them;
// - open: its row clicked: listed in the pool, put in order, the page's rows built and drawn;
// - refresh: the page built anew from the listed folder;
// - measureAgain: "Measure again": the 100,000 entries dropped, the folder listed again and drawn;
// - leave: Back to the home folder, drawn.
void BM_FolderRound(benchmark::State& state) {
    Fixture& f = fixture();
    MainThreadTurns newScan;
    MainThreadTurns open;
    MainThreadTurns refresh;
    MainThreadTurns measureAgain;
    MainThreadTurns leave;
    for (auto _ : state) {
        // A new scan at home: the big folder was listed in the round before (or by the fixture's first open).
        if (!f.map.sorted().contains(FolderMap::pathKey(f.big))) {
            state.PauseTiming();
            MainThreadTurns warm;
            f.open(warm, f.big);
            f.open(warm, f.home);
            state.ResumeTiming();
        }
        newScan.run([&] { f.map.loadSizes({}); });
        newScan.until([&] { return f.shows(f.home); });

        f.open(open, f.big);

        refresh.run([&] { f.page->refresh(); });
        refresh.until([&] { return f.shows(f.big); });

        f.painted.paints = 0;
        measureAgain.run([&] { f.page->measureAgainButton()->click(); });
        measureAgain.until([&] { return !f.map.sorted().contains(FolderMap::pathKey(f.big)); });
        measureAgain.until([&] { return f.shows(f.big); });

        f.painted.paints = 0;
        leave.run([&] { f.page->backButton()->click(); });
        leave.until([&] { return f.shows(f.home); });
        // What the pool still frees or measures after the last paint is part of the round.
        leave.settle(200);
    }
    double longest = 0;
    int over = 0;
    for (auto [name, turns] :
         {std::pair{"newScan", &newScan}, std::pair{"open", &open}, std::pair{"refresh", &refresh},
          std::pair{"measureAgain", &measureAgain}, std::pair{"leave", &leave}}) {
        report(state, name, *turns);
        longest = std::max(longest, turns->longestMs());
        over += turns->overGoal();
    }
    state.counters["longestTurnMs"] = longest;
    state.counters["turnsOver16ms"] = over;
    state.counters["rows"] = double(f.page->rows().size());
}
BENCHMARK(BM_FolderRound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The page's own main-thread work on a change of the map: filtering 100,000 children, the rows, the note.
void BM_RefreshOnMainThread(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.shows(f.big)) {
        MainThreadTurns turns;
        f.open(turns, f.big);
    }
    for (auto _ : state) {
        f.page->refresh();
    }
}
BENCHMARK(BM_RefreshOnMainThread)->Unit(benchmark::kMillisecond);

// One screen of scrolling: the list's viewport moved by its height and painted.
void BM_ScrollOneScreen(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.shows(f.big)) {
        MainThreadTurns turns;
        f.open(turns, f.big);
    }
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
    TimedApplication app(argc, argv);
    // Qt's fills get the threads they get in the application.
    keepGlobalPoolForFills();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (shared) {
        shared->page.reset();
        shared->model.reset();
        shared->map.stopMeasuring();
        QThreadPool::globalInstance()->waitForDone();
        workPool().waitForDone();
        taskPool().waitForDone();
        QCoreApplication::processEvents();
        shared.reset();
    }
    return 0;
}
