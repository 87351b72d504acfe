// Moments in the middle of motions: rows dissolving out of a list, the notice toast sliding in, and the
// milestone plaque growing in. Each is started a little in the past, so that the picture shows that moment.
#include "Spacewren/Design/CleanupReport.h"
#include "Spacewren/Design/CleanupSummarySheet.h"
#include "Spacewren/Design/Reveal.h"
#include "Spacewren/Design/Transition.h"
#include "Spacewren/Gallery/DemoPage.h"
#include "Spacewren/Gallery/Gallery.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Shell/MainView.h"

#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace motionGallery {

// Runs `start` as if it had happened `secondsAgo`, then brings every motion below `view` to now.
void startedAgo(QWidget& view, double secondsAgo, const std::function<void()>& start) {
    // Read before the clock is replaced and captured by value, so the substitute clock stands
    // still and everything begun in `start` shares one starting time.
    const double now = Motion::now();
    Motion::setClock([now, secondsAgo] { return now - secondsAgo; });
    start();
    // The override has to be gone before the loop: with the past clock still in place, the
    // transitions would see no time passed since their start.
    Motion::setClock({});
    // The search is recursive but finds only Transition objects that are descendants of the view;
    // motion kept elsewhere must be advanced by the caller.
    for (Transition* transition : view.findChildren<Transition*>()) {
        transition->advance();
    }
}

Wrenbase::CleanupCandidate cache(const std::string& name, std::int64_t bytes, Wrenbase::CleanupKind kind) {
    return Wrenbase::CleanupCandidate("/Users/maren/Library/Caches/" + name, bytes, kind,
                                      Wrenbase::RebuildCost::automatic);
}

// Gives the list before and after a cleanup. With logs it has two groups of three and two items;
// without, the logs group is gone and so is the middle cache, com.google.Chrome.
std::vector<CandidateListGroup> groups(bool withLogs) {
    using Wrenbase::CleanupKind;
    CandidateListGroup caches;
    caches.title = QStringLiteral("App caches");
    caches.items = {cache("com.spotify.client", 1'800'000'000, CleanupKind::appCaches),
                    cache("com.google.Chrome", 950'000'000, CleanupKind::appCaches),
                    cache("com.apple.Safari", 420'000'000, CleanupKind::appCaches)};
    CandidateListGroup logs;
    logs.title = QStringLiteral("Logs");
    logs.items = {cache("DiagnosticReports", 310'000'000, CleanupKind::logs),
                  cache("com.apple.xpc.launchd", 120'000'000, CleanupKind::logs)};
    std::vector<CandidateListGroup> made;
    for (CandidateListGroup* group : {&caches, &logs}) {
        if (group == &logs && !withLogs) {
            continue;
        }
        for (const auto& item : group->items) {
            group->bytes += item.bytes;
        }
        // Takes the first item as the largest, so the items above must stay in descending order
        // and a group must not be empty. For the caches this gives 1.8 GB.
        group->maxBytes = group->items.front().bytes;
        made.push_back(*group);
    }
    // The caches come first in the loop and are never skipped, so front() is that group and has a
    // second item to erase.
    if (!withLogs) {
        // One cache goes too: a row leaves from the middle of a group.
        made.front().items.erase(made.front().items.begin() + 1);
    }
    return made;
}

const Registration rowDissolve{
    "motion-row-dissolve-mid",
    [] {
        auto list = std::make_unique<CandidateListView>();
        list->listModel().setDissolve(5, 0xF0883E);
        // The full list goes straight into the model as the starting state; the setup step then
        // replaces it through the view with a timing, and that change is what dissolves the rows.
        list->listModel().setGroups(groups(true));
        list->setFixedSize(760, 260);
        return list;
    },
    [](QWidget& view) {
        auto& list = static_cast<CandidateListView&>(view);
        // At 0.45 s into a 0.7 s motion, about 64% of the time has passed, so the leaving rows are
        // caught partway.
        startedAgo(view, 0.45, [&list] { list.setGroups(groups(false), Timing::easeIn(0.7)); });
        // startedAgo advances Transition objects only, so the list's own motion is moved on
        // separately.
        list.advanceMotion();
    }};

const Registration toast{
    "motion-toast-mid",
    [] {
        DemoPageOptions options;
        options.size = QSize(1120, 300);
        options.prepare = [](AppModel& model) { model.setSection(AppSection::junk); };
        return demoPage([](AppModel& model) { return new MainView(model, {}); }, options);
    },
    [](QWidget& view) {
        // The notice is set here and not in `prepare`, because the toast must start while the
        // clock is set back. demoModel(view) gives the model behind the page that was built.
        startedAgo(view, 0.12,
                   [&view] { demoModel(view).setLastNotice(QStringLiteral("Moved 2.4 GB to the Trash.")); });
    }};

const Registration plaque{"motion-milestone-plaque-mid",
                          [] {
                              constexpr std::int64_t GB = 1'000'000'000;
                              CleanupReport report;
                              // The figures agree with each other: 50.68 GB free after, less 41 GB
                              // before, is the 9.68 GB freed. Change them together.
                              report.freed = 9'680'000'000;
                              report.freeBefore = 41 * GB;
                              report.freeAfter = 50'680'000'000;
                              report.capacity = 494 * GB;
                              report.milestone = 50 * GB;
                              return std::make_unique<CleanupSummarySheet>(report, 52'300'000'000, [] {});
                          },
                          [](QWidget& view) {
                              auto& sheet = static_cast<CleanupSummarySheet&>(view);
                              // Starts the plaque's entrance 0.06 s in the past, after the sheet
                              // has been laid out, so it is grabbed while still growing.
                              startedAgo(view, 0.06, [&sheet] {
                                  fadeScaleIn(sheet.milestonePlaque(), 0.96, Timing::spring(0.3, 1));
                              });
                          }};

} // namespace motionGallery

} // namespace Spacewren::Gallery
