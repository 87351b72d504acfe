// The candidate list page over 10,000 and over 100,000 candidates in one group: building and showing the page
// (every main-thread turn timed; goal: none over 16 ms), ticking and unticking the whole group until the page
// shows it (every turn timed; goal: none over 16 ms), and drawing the list after a scroll of one screen.
// Offscreen, at the main window's page size.
// Run on two cores: taskset -c 0,1 app-page-candidate-list
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Desktop/NotificationCenter.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/FolderMap.h"
#include "Spacewren/Services/WorkPool.h"

#include "Platform/UserDefaults.h"

#include "MainThreadTurns.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Spacewren;

namespace {

class SilentCenter : public NotificationCenter {
  public:
    void deliver(const std::string&, const QString&, const QString&) override {}
};

// A model over the demo engine holding `count` app caches, as a finished scan leaves it.
struct Fixture {
    std::filesystem::path home = "/Users/maren";
    DemoEngine engine{home, 0.0};
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    AppSettings settings{defaults, [] { return std::vector<std::string>{}; },
                         [](const std::vector<std::string>&) {}, home};
    FolderMap folderMap{home, std::make_shared<DemoFolderSource>(home, 0.0), std::nullopt,
                        DemoFolderSource::demoBaseline(home)};
    std::unique_ptr<AppModel> model;

    explicit Fixture(int count) {
        AppModel::Hooks hooks;
        hooks.isDemo = true;
        hooks.home = home;
        hooks.applicationSupportDirectory = QDir::tempPath().toStdString() + "/spacewren-bench";
        hooks.notificationCenter = std::make_shared<SilentCenter>();
        model = std::make_unique<AppModel>(engine, settings, &folderMap, hooks);
        CandidateList candidates;
        candidates.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            candidates.emplace_back(home / "Library/Caches" / ("com.example.app" + std::to_string(i)),
                                    1'000'000 + (i * 7919) % 900'000'000, Wrenbase::CleanupKind::appCaches,
                                    Wrenbase::RebuildCost::automatic);
        }
        model->setCandidates(candidates);
        model->setHasScanned(true);
    }
};

std::unique_ptr<CandidatesPage> shownPage(AppModel& model) {
    auto page = std::make_unique<CandidatesPage>(model, AppSection::junk);
    page->resize(851, 740);
    page->show();
    QCoreApplication::processEvents();
    return page;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// The page built and shown as the window does when its section is picked, every main-thread turn timed until
// its rows are drawn and the list's work has settled; then the page left, its turns timed apart.
void BM_BuildPage(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    MainThreadTurns turns;
    MainThreadTurns leave;
    for (auto _ : state) {
        std::unique_ptr<CandidatesPage> page;
        PaintCounter painted;
        turns.run([&] {
            page = std::make_unique<CandidatesPage>(*fixture.model, AppSection::junk);
            page->resize(851, 740);
            page->list()->viewport()->installEventFilter(&painted);
            page->show();
        });
        turns.until([&] { return painted.paints > 0; });
        turns.settle(100);
        state.PauseTiming();
        // Leaving the page: another section replaces it.
        leave.run([&] { page.reset(); });
        leave.settle(100);
        state.ResumeTiming();
    }
    state.counters["buildLongestTurnMs"] = turns.longestMs();
    state.counters["buildTurnsOver16ms"] = turns.overGoal();
    state.counters["leaveLongestTurnMs"] = leave.longestMs();
    state.counters["leaveTurnsOver16ms"] = leave.overGoal();
}
BENCHMARK(BM_BuildPage)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// One click on the group's check box, every main-thread turn timed until the page shows all of the group
// ticked or unticked: the ids in or out of the selection and the page refreshed.
void BM_SelectAll(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    auto page = shownPage(*fixture.model);
    MainThreadTurns settle;
    settle.until([&] { return page->list()->model()->rowCount() >= state.range(0); });
    settle.settle(100);
    const auto members = page->grouped()->second.front().second.size();
    MainThreadTurns turns;
    for (auto _ : state) {
        const bool ticking = page->snapshot().selection.size() == 0;
        turns.run([&] { page->toggleGroup(page->grouped()->second.front()); });
        turns.until([&] { return page->snapshot().selection.size() == (ticking ? members : 0); });
    }
    state.counters["selectLongestTurnMs"] = turns.longestMs();
    state.counters["selectTurnsOver16ms"] = turns.overGoal();
}
BENCHMARK(BM_SelectAll)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of scrolling: the list moved by a screen and its rows drawn.
void BM_ScrollFrame(benchmark::State& state) {
    Fixture fixture(10'000);
    auto page = shownPage(*fixture.model);
    CandidateListView* list = page->list();
    QScrollBar* bar = list->verticalScrollBar();
    QImage canvas(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int value = 0;
    for (auto _ : state) {
        value = value + list->viewport()->height() > bar->maximum() ? 0 : value + list->viewport()->height();
        bar->setValue(value);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        list->viewport()->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    // Qt's fills get the threads they get in the application.
    keepGlobalPoolForFills();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
