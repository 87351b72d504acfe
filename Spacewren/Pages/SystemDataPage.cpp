/*
 * Breaks the System data category down into rows such as swap, update files, snapshots, virtual
 * machine disks and Docker leftovers, and runs the fixes some of them offer. measure() stores
 * three engine results in the model one after another; the model's change signals lead to
 * refresh(), which derives the rows again through parts() and rebuilds the widgets only when
 * something shown differs. A row's button goes to run(), which asks for confirmation before
 * anything is removed or shut down. The operation then sets working_, waits for the engine and
 * measures again, so the rows show the new state.
 */
#include "Spacewren/Pages/SystemDataPage.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Pages/PageFormat.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Pages/ToolPageParts.h"
#include "Spacewren/Pages/ToolSymbol.h"
#include "Spacewren/Services/WatchFuture.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace Spacewren {

using WrenbaseDirect::DockerUsage;

namespace {

// Bytes. The warning limits are exclusive: swap of exactly 8'000'000'000 is still shown as normal,
// one byte more turns the row into a warning.
constexpr std::int64_t swapWarning = 8'000'000'000;
constexpr std::int64_t prebootWarning = 10'000'000'000;
// Inclusive, unlike the limits around it: a Docker part with exactly 50'000'000 reclaimable bytes
// still gets a row.
constexpr std::int64_t dockerMinimum = 50'000'000;
constexpr std::int64_t dockerWarning = 5'000'000'000;
constexpr std::int64_t purgeableMinimum = 500'000'000;
constexpr std::uint32_t warningHex = 0xF0883E;

// Gives the free functions here the same translation context as the class, so their texts sit with
// those of tr(). With n left at -1 no plural form is chosen and a %n would stay in the text; the
// counted texts go through tr() with a count instead.
QString systemDataText(const char* source, const char* comment = nullptr, int n = -1) {
    return QCoreApplication::translate("Spacewren::SystemDataPage", source, comment, n);
}

QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

SystemDataPage::Action action(const char* title, SystemDataPage::Action::Kind kind, QString target = {}) {
    return {systemDataText(title), kind, std::move(target)};
}

// Carries the path twice: as text in `target` and unchanged in `path`. run() reveals by `path`, so
// the file is found without a round trip through QString.
SystemDataPage::Action revealAction(const std::filesystem::path& path) {
    SystemDataPage::Action shown = action("Show", SystemDataPage::Action::Kind::reveal, fromPath(path));
    shown.path = path;
    return shown;
}

std::string dockerSymbol(DockerUsage::Part part) {
    switch (part) {
    case DockerUsage::Part::buildCache:
        return "hammer.fill";
    case DockerUsage::Part::images:
        return "square.stack.3d.up.fill";
    case DockerUsage::Part::containers:
        return "stop.fill";
    case DockerUsage::Part::volumes:
        return "cylinder.split.1x2.fill";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can point
    // out a part added later without a symbol.
    return "shippingbox.fill";
}

// A part of what the container tool keeps inside `disk`: it says so, since its bytes are the disk's own and
// are not counted a second time.
SystemDataPage::Part dockerRow(const DockerUsage& usage, DockerUsage::Part part, const QString& disk) {
    // Only the reclaimable bytes are shown, not all that Docker holds for this part. The warning
    // also needs a part that can be pruned: 6 GB of reclaimable data is over the 5 GB limit, but
    // without a Remove button the row stays plain, because detail() turns any warning into the
    // promise that something can be made smaller.
    const std::int64_t reclaimable = usage.reclaimable(part);
    const bool prunable = WrenbaseDirect::canPrune(part);
    SystemDataPage::Part row{"docker-" + std::string(WrenbaseDirect::toRaw(part)),
                             dockerSymbol(part),
                             SystemDataPage::dockerTitle(part),
                             reclaimable,
                             systemDataText("Inside %1 above, and counted there.").arg(disk) +
                                 QLatin1Char(' ') + SystemDataPage::dockerExplanation(part),
                             reclaimable > dockerWarning && prunable,
                             true,
                             {}};
    if (prunable) {
        // run() ignores a prune action without a dockerPart, so it has to be set here before the
        // action is copied into the row.
        SystemDataPage::Action remove = action("Remove", SystemDataPage::Action::Kind::pruneDocker);
        remove.dockerPart = part;
        row.actions.push_back(remove);
    }
    return row;
}

// The names of the disk images; every "Docker…" image counts as "Docker".
std::set<std::string> diskNames(const VMDiskList& disks) {
    std::set<std::string> names;
    for (const auto& disk : disks) {
        // Shortened the same way isContainerDisk() matches, by prefix, so that parts() can drop a
        // virtual machine the report calls "Docker" whatever the rest of the image's name is.
        names.insert(disk.name.starts_with("Docker") ? std::string("Docker") : disk.name);
    }
    return names;
}

} // namespace

// Decides which disk images may get the Docker rows beneath them, or the hint to start Docker.
// "Docker" is a prefix match, the other two names must match exactly.
bool SystemDataPage::isContainerDisk(const WrenbaseDirect::VMDisk& disk) {
    return disk.name.starts_with("Docker") || disk.name == "OrbStack" || disk.name == "Colima";
}

// Keeps the order of allDockerUsageParts, which is thus the order of the rows. Parts below
// dockerMinimum are left out; the result can be empty.
std::vector<DockerUsage::Part> SystemDataPage::dockerParts(const DockerUsage& usage) {
    std::vector<DockerUsage::Part> kept;
    for (const auto part : WrenbaseDirect::allDockerUsageParts) {
        if (usage.reclaimable(part) >= dockerMinimum) {
            kept.push_back(part);
        }
    }
    return kept;
}

QString SystemDataPage::dockerTitle(DockerUsage::Part part) {
    switch (part) {
    case DockerUsage::Part::buildCache:
        return systemDataText("Docker build cache");
    case DockerUsage::Part::images:
        return systemDataText("Unused Docker images");
    case DockerUsage::Part::containers:
        return systemDataText("Stopped Docker containers");
    case DockerUsage::Part::volumes:
        return systemDataText("Unused Docker volumes");
    }
    return {};
}

// Serves twice: as the second sentence of the row's explanation and as the message of the
// confirmation before pruning. A change of wording has to read well in both places.
QString SystemDataPage::dockerExplanation(DockerUsage::Part part) {
    switch (part) {
    case DockerUsage::Part::buildCache:
        return systemDataText("Layers saved by earlier builds. The next build without them takes longer.");
    case DockerUsage::Part::images:
        return systemDataText(
            "Images no container uses. Docker pulls them again when needed; images you built yourself "
            "need a new build.");
    case DockerUsage::Part::containers:
        return systemDataText("Their logs and the files changed inside them go away. The images stay.");
    case DockerUsage::Part::volumes:
        return systemDataText(
            "Data no container uses right now, such as databases. Spacewren leaves volumes alone: "
            "remove them in Docker if you're sure.");
    }
    return {};
}

// Volumes have no question and give an empty title, as their explanation tells the user to remove
// them in Docker. If they were ever made prunable, a title would be needed here first.
QString SystemDataPage::dockerConfirmTitle(DockerUsage::Part part) {
    switch (part) {
    case DockerUsage::Part::buildCache:
        return systemDataText("Remove the Docker build cache?");
    case DockerUsage::Part::images:
        return systemDataText("Remove unused Docker images?");
    case DockerUsage::Part::containers:
        return systemDataText("Remove stopped Docker containers?");
    case DockerUsage::Part::volumes:
        break;
    }
    return {};
}

// Builds the rows from its arguments alone, without touching the page or the model, and in the
// order they are shown. Without a report the list is empty, even if disks or Docker usage are
// already known; refresh() relies on that while the first measurement runs.
std::vector<SystemDataPage::Part> SystemDataPage::parts(const OptionalSystemDataReport& cached,
                                                        const VMDiskList& disks,
                                                        const OptionalDockerUsage& docker,
                                                        std::optional<std::int64_t> systemDataBytes) {
    std::vector<Part> list;
    if (!cached) {
        return list;
    }
    const auto& report = *cached;
    using Kind = Action::Kind;

    // A missing value means swap wasn't measured, zero means none is in use; neither gets a row.
    // The same test guards the update files below.
    if (report.swapBytes && *report.swapBytes >= 1) {
        Part swap{"swap",
                  "memorychip.fill",
                  systemDataText("Swap"),
                  *report.swapBytes,
                  {},
                  *report.swapBytes > swapWarning,
                  false,
                  {}};
        // The button to shut simulators down appears only when some are booted. Otherwise the text
        // names a restart as the way to get the space back.
        if (report.bootedSimulators < 1) {
            swap.explanation =
                systemDataText("Memory paged out to disk. It goes back to zero after a restart.");
        } else {
            swap.explanation =
                systemDataText(
                    "Memory paged out to disk. Running simulators (%1) add to it; a restart clears it.")
                    .arg(report.bootedSimulators);
            swap.actions.push_back(action("Shut down simulators", Kind::shutDownSimulators));
        }
        list.push_back(std::move(swap));
    }
    if (report.prebootBytes && *report.prebootBytes >= 1) {
        // Size is the only sign used for a waiting update: above 10 GB the row warns and links to
        // Software Update, at 10 GB or less it calls the files normal and offers nothing.
        const bool waiting = *report.prebootBytes > prebootWarning;
        Part preboot{
            "preboot",
            "arrow.down.circle.fill",
            systemDataText("macOS update files"),
            *report.prebootBytes,
            waiting ? systemDataText(
                          "A downloaded macOS update is waiting. Installing it gives these gigabytes back.")
                    : systemDataText("Startup files macOS needs. Normal size, nothing to do."),
            waiting,
            false,
            {}};
        if (waiting) {
            preboot.actions.push_back(action("Software Update", Kind::openURL, softwareUpdateURL));
        }
        list.push_back(std::move(preboot));
    }
    if (!report.snapshots.empty()) {
        const int count = static_cast<int>(report.snapshots.size());
        // The report gives names but no sizes here, so the row has 0 bytes. It therefore adds
        // nothing to the sum below, and rebuildContent() draws neither meter nor size for it.
        list.push_back(
            {"snapshots",
             "clock.arrow.circlepath",
             systemDataText("Time Machine snapshots"),
             0,
             tr("%n local snapshots. macOS deletes them on its own when space runs low.", nullptr, count),
             false,
             false,
             {action("Time Machine", Kind::openURL, timeMachineURL),
              action("Delete snapshots", Kind::deleteSnapshots)}});
    }
    if (report.simulatorRuntimeBytes >= 1) {
        list.push_back(
            {"runtimes",
             "iphone",
             systemDataText("Simulator runtimes"),
             report.simulatorRuntimeBytes,
             systemDataText(
                 "iOS and watchOS runtimes for Xcode. Remove the versions you no longer build for."),
             false,
             false,
             {action("Review", Kind::review)}});
    }
    // Docker usage is one total, not one per disk, so its rows go under the first container disk
    // only. With a Docker and a Colima image both present, repeating them under the second would
    // show the same bytes twice.
    bool dockerPlaced = false;
    for (const auto& disk : disks) {
        const bool container = isContainerDisk(disk);
        QString explanation =
            systemDataText(
                "Disk image of the virtual machine: it may grow to %1 and rarely shrinks by itself.")
                .arg(bytesText(disk.logicalBytes));
        // Without usage figures each container disk gets the hint, since nothing can be said about
        // what is inside it. Once usage is known the hint goes, even if no part is large enough
        // for a row.
        if (container && !docker) {
            explanation +=
                QStringLiteral(" ") +
                systemDataText("Start Docker, OrbStack or Colima to see what can be removed inside it.");
        }
        // The path serves as the row's id, so two disks with the same name stay apart in rows_ and
        // in the focus keys. The size is what the image takes up on disk now; the size it may grow
        // to appears only in the text.
        list.push_back({disk.url.string(),
                        "shippingbox.fill",
                        QString::fromStdString(disk.name),
                        disk.allocatedBytes,
                        explanation,
                        false,
                        false,
                        {revealAction(disk.url)}});
        if (container && docker && !dockerPlaced) {
            dockerPlaced = true;
            for (const auto part : dockerParts(*docker)) {
                list.push_back(dockerRow(*docker, part, QString::fromStdString(disk.name)));
            }
        }
    }
    // A machine already listed as a disk image must not appear again from the report, or its bytes
    // would be subtracted twice from the remainder below.
    const std::set<std::string> hidden = diskNames(disks);
    for (const auto& machine : report.virtualMachines) {
        if (hidden.contains(machine.name)) {
            continue;
        }
        const QString name = QString::fromStdString(machine.name);
        list.push_back({machine.url.string(),
                        "shippingbox.fill",
                        name,
                        machine.bytes,
                        systemDataText("Virtual machine disk. Shrink or prune it from inside %1.").arg(name),
                        false,
                        false,
                        {revealAction(machine.url)}});
    }
    // Informational rows are skipped because their bytes are already part of another row. Example:
    // swap 4 GB, update files 6 GB and a Docker disk of 40 GB, with 10 GB of unused images inside
    // it, sum to 50 GB, not 60.
    std::int64_t sum = 0;
    for (const auto& part : list) {
        if (!part.informational) {
            sum += part.bytes;
        }
    }
    // The remainder row makes the list add up to the category: with 100 GB of System data and a
    // sum of 50 GB it shows 50 GB. The parts are measured separately from the category and may
    // exceed it; then, or when both are equal, the row is left out, so it never shows a negative
    // size or zero.
    if (systemDataBytes && sum < *systemDataBytes) {
        list.push_back(
            {"rest",
             "gearshape.2.fill",
             systemDataText("macOS and everything else"),
             *systemDataBytes - sum,
             systemDataText(
                 "The system itself, Spotlight indexes, files Spacewren can't read and files outside "
                 "your home folder. macOS manages these."),
             false,
             false,
             {}});
    }
    // Added after the remainder is worked out and marked informational, so purgeable space never
    // reduces "macOS and everything else".
    if (report.purgeableBytes && *report.purgeableBytes > purgeableMinimum) {
        list.push_back(
            {"purgeable",
             "internaldrive",
             systemDataText("Purgeable space"),
             *report.purgeableBytes,
             systemDataText(
                 "Counted as used, yet macOS frees it by itself the moment an app needs room: iCloud "
                 "copies, caches, snapshots. Finder shows it as available."),
             false,
             true,
             {}});
    }
    return list;
}

// The full length of the meters. Informational rows count too, so no row's share can exceed 1. An
// empty list gives 0, which the caller must not divide by.
std::int64_t SystemDataPage::largestBytes(const std::vector<Part>& parts) {
    std::int64_t largest = 0;
    for (const auto& part : parts) {
        largest = std::max(largest, part.bytes);
    }
    return largest;
}

// The missing report wins over a known size: until the first report arrives the headline says
// "Measuring…", even if the category already has its bytes.
QString SystemDataPage::headline(bool hasReport, std::optional<std::int64_t> systemDataBytes) {
    if (!hasReport) {
        return systemDataText("Measuring…");
    }
    return systemDataBytes ? bytesText(*systemDataBytes) : systemDataText("Not measured");
}

std::optional<QString> SystemDataPage::detail(const std::vector<Part>& parts) {
    if (std::any_of(parts.begin(), parts.end(), [](const Part& part) { return part.warning; })) {
        return systemDataText("Something here can be made smaller");
    }
    return std::nullopt;
}

SystemDataPage::SystemDataPage(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    contentLayout_ = makeHolder(content_);
    bar_ = new PageBar(QString(), hexColor(sectionHex(AppSection::systemData)));
    barNote_ = bar_->note();
    // An operation's outcome is told there.
    makeNoticeAccessible(barNote_);
    dots_ = bar_->dots();
    auto* measureAgain = new PillButton(systemDataText("Measure again"));
    measureButton_ = measureAgain;
    // Queued, so the click is handled from the event loop once the button is done with its own
    // event. measure() disables this very button through refresh().
    connect(
        measureAgain, &QAbstractButton::clicked, this, [this] { measure(); }, Qt::QueuedConnection);
    bar_->addButton(measureAgain);
    scaffold_ = installScaffold(this, AppSection::systemData, content_, bar_);

    // Remembered so that the handler can tell a report that was cleared from one that was never
    // there. Only the change from present to absent starts a new measurement.
    reportPresent_ = model_.systemDataReport().has_value();
    connect(&model_, &AppModel::systemDataReportChanged, this, [this] {
        const bool present = model_.systemDataReport().has_value();
        const bool cleared = reportPresent_ && !present;
        reportPresent_ = present;
        refresh();
        // The page is refreshed first so that it shows the empty state. If the report was cleared
        // by a running measurement that got no result, measure() returns at once because
        // isMeasuring_ is still set, so this can't loop.
        if (cleared) {
            measure();
        }
    });
    connect(&model_, &AppModel::vmDisksChanged, this, &SystemDataPage::refresh);
    connect(&model_, &AppModel::dockerUsageChanged, this, &SystemDataPage::refresh);
    connect(&model_, &AppModel::categoriesChanged, this, &SystemDataPage::refresh);

    refresh();
    // A report already in the model is shown as it is; only a page opened without one measures by
    // itself.
    if (!model_.systemDataReport()) {
        measure();
    }
}

// No entry for the category means it wasn't measured, which is kept apart from a measured 0: the
// headline then reads "Not measured", and parts() adds no remainder row.
std::optional<std::int64_t> SystemDataPage::systemDataBytes() const {
    const auto found = model_.categories().find(Wrenbase::Category::systemData);
    if (found == model_.categories().end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<SystemDataPage::Part> SystemDataPage::currentParts() const {
    return parts(model_.systemDataReport(), model_.vmDisks(), model_.dockerUsage(), systemDataBytes());
}

// Runs one measurement at a time. `done` is called on the page once the last result is stored and
// the rows are refreshed; if a measurement is already running, it is called immediately and does
// not wait for that one. An empty `done` is allowed.
void SystemDataPage::measure(std::function<void()> done) {
    const auto finish = [done] {
        if (done) {
            done();
        }
    };
    if (isMeasuring_) {
        finish();
        return;
    }
    isMeasuring_ = true;
    refresh();
    // The caches are the model's: results are stored even when the page has gone meanwhile.
    AppModel* model = &model_;
    // The callbacks belong to the model and can outlive the page, so the page is held weakly.
    // `done` is skipped when the page is gone, since the callers' lambdas capture it.
    QPointer<SystemDataPage> page(this);
    const auto end = [page, finish] {
        if (page) {
            page->isMeasuring_ = false;
            page->refresh();
            finish();
        }
    };
    // The three queries run one after the other, each started once the previous result is stored,
    // so the list can fill in step by step. A future that ends without a result stores an empty
    // value instead of stopping the chain; otherwise isMeasuring_ would stay set and the button
    // disabled.
    watchFuture(model, model->engine().systemDataReport(), [model, end](const auto& report) {
        model->setSystemDataReport(report.resultCount() > 0 ? OptionalSystemDataReport(report.result())
                                                            : OptionalSystemDataReport{});
        watchFuture(model, model->engine().vmDisks(), [model, end](const auto& disks) {
            model->setVmDisks(disks.resultCount() > 0 ? disks.result() : VMDiskList{});
            watchFuture(model, model->engine().dockerUsage(), [model, end](const auto& usage) {
                model->setDockerUsage(usage.resultCount() > 0 ? usage.result() : OptionalDockerUsage{});
                end();
            });
        });
    });
}

// The common end of deleting snapshots and pruning. working_ is cleared before measuring, so the
// outcome is told and the row buttons work again right away, while the figures follow.
// actionEnded() waits for measure(), because a changed list replaces the buttons once more.
void SystemDataPage::finishOperation(QString notice) {
    notice_ = std::move(notice);
    working_ = false;
    refresh();
    measure([this] { actionEnded(this, barNote_); });
}

// Has to be called before working_ is set and refresh() runs: the rebuild replaces every row
// button, and the one that had the keyboard focus could no longer be found. `acted` stays empty
// when the focus is elsewhere.
void SystemDataPage::operationStarts() {
    std::string acted;
    for (const auto& [key, button] : focusRows()) {
        if (button == window()->focusWidget()) {
            acted = key;
        }
    }
    actionStarts(this, focusRows(), acted);
}

ActionFocus::Rows SystemDataPage::focusRows() const {
    Rows rows;
    for (const auto& [id, frame] : rows_) {
        for (QAbstractButton* button : rowButtons(id)) {
            // The key is made from the row's id and the button's text, such as "swap/Shut down
            // simulators". It doesn't depend on the widget, so it still names the same button
            // after a rebuild.
            rows.emplace_back(id + '/' + button->text().toStdString(), button);
        }
    }
    return rows;
}

bool SystemDataPage::focusAfterAction() {
    return focusRowAfterAction(focusRows());
}

// Checks the report again because it may have been cleared or emptied while the confirmation was
// open.
void SystemDataPage::deleteSnapshots() {
    if (!model_.systemDataReport() || model_.systemDataReport()->snapshots.empty()) {
        return;
    }
    // A copy, since the model's report can be replaced before the engine is done. The outcome is
    // counted against these names.
    const std::vector<std::string> names = model_.systemDataReport()->snapshots;
    operationStarts();
    working_ = true;
    refresh();
    // Taken before the deletion starts, as the freed space is the difference between two readings
    // of the volume's capacity.
    const std::int64_t before = model_.engine().availableCapacity();
    watchFuture(this, model_.engine().deleteLocalSnapshots(names), [this, names, before](const auto& run) {
        const int deleted = run.resultCount() > 0 ? run.result() : 0;
        // Give the volume a moment to report the space the snapshots held.
        QTimer::singleShot(1000, this, [this, names, before, deleted] {
            // Other programs write to the volume meanwhile, so the difference can be negative:
            // from 100 GB free down to 97 GB would be -3 GB, and the notice then says 0. If 3 of 5
            // snapshots were deleted, the notice names the 2 left and no freed size.
            const std::int64_t freed = model_.engine().availableCapacity() - before;
            const int count = static_cast<int>(names.size());
            if (deleted == count) {
                finishOperation(tr("Deleted %n snapshots, %1 freed.", nullptr, deleted)
                                    .arg(bytesText(freed < 1 ? 0 : freed)));
            } else {
                finishOperation(tr("%n snapshots couldn't be deleted.", nullptr, count - deleted));
            }
        });
    });
}

// Callers check canPrune() first; here the part goes straight to the engine. No result and a
// result of false are told alike, as Docker not answering.
void SystemDataPage::pruneDocker(DockerUsage::Part part) {
    operationStarts();
    working_ = true;
    refresh();
    const std::int64_t before = model_.engine().availableCapacity();
    watchFuture(this, model_.engine().dockerPrune(part), [this, before](const auto& run) {
        const bool pruned = run.resultCount() > 0 && run.result();
        const std::int64_t freed = model_.engine().availableCapacity() - before;
        finishOperation(
            pruned
                ? systemDataText("Docker removed it. %1 freed on disk so far; the VM disk may shrink later.")
                      .arg(bytesText(freed < 1 ? 0 : freed))
                : systemDataText("Docker didn't answer. Start Docker, OrbStack or Colima and try again."));
    });
}

// Unlike the other operations it keeps working_ set during the new measurement, because the
// outcome is read from the fresh report: bootedSimulators tells how many are still running. The
// buttons stay disabled until then.
void SystemDataPage::shutdownSimulators() {
    operationStarts();
    working_ = true;
    refresh();
    watchFuture(this, model_.engine().shutdownSimulators(), [this](const auto&) {
        measure([this] {
            const auto& report = model_.systemDataReport();
            if (report && report->bootedSimulators != 0) {
                notice_ = tr("%n simulators are still running.", nullptr,
                             static_cast<int>(report->bootedSimulators));
            } else {
                notice_ = systemDataText(
                    "Simulators shut down. Swap shrinks as macOS reuses the memory, or after a restart.");
            }
            working_ = false;
            refresh();
            actionEnded(this, barNote_);
        });
    });
}

// Only one confirmation is open at a time; a second request closes the first. refresh() also
// closes it as soon as an operation starts, so nothing can be confirmed during another one.
void SystemDataPage::confirm(const QString& title, const QString& message, const QString& actionTitle,
                             std::function<void()> action) {
    if (confirmation_) {
        confirmation_->close();
    }
    confirmation_ = openToolConfirmation(this, title, message, actionTitle, std::move(action));
}

void SystemDataPage::run(const Action& action) {
    switch (action.kind) {
    case Action::Kind::shutDownSimulators:
        confirm(systemDataText("Shut down running simulators?"),
                systemDataText("Apps running in them quit without saving."),
                systemDataText("Shut down simulators"), [this] { shutdownSimulators(); });
        break;
    case Action::Kind::deleteSnapshots: {
        // Only for the question's wording. deleteSnapshots() reads the names afresh once the user
        // agrees.
        const int count =
            model_.systemDataReport() ? static_cast<int>(model_.systemDataReport()->snapshots.size()) : 0;
        confirm(tr("Delete %n Time Machine snapshots?", nullptr, count),
                systemDataText(
                    "You won't be able to restore files from these hourly snapshots. Backups on your Time "
                    "Machine disk are not touched."),
                systemDataText("Delete snapshots"), [this] { deleteSnapshots(); });
        break;
    }
    case Action::Kind::pruneDocker:
        if (action.dockerPart && WrenbaseDirect::canPrune(*action.dockerPart)) {
            // Copied for the lambda, which runs after the user has answered, when the action
            // passed in may no longer exist.
            const auto part = *action.dockerPart;
            confirm(dockerConfirmTitle(part), dockerExplanation(part), systemDataText("Remove"),
                    [this, part] { pruneDocker(part); });
        }
        break;
    case Action::Kind::openURL: {
        const QUrl url(action.target, QUrl::StrictMode);
        if (url.isValid()) {
            Workspace::shared().openURL(url);
        }
        break;
    }
    case Action::Kind::reveal:
        Workspace::shared().revealFile(action.path);
        break;
    case Action::Kind::review:
        model_.select(AppSection::simulators);
        break;
    }
}

QWidget* SystemDataPage::row(const std::string& id) const {
    for (const auto& [rowID, widget] : rows_) {
        if (rowID == id) {
            return widget;
        }
    }
    return nullptr;
}

// Left to right, by position, because the order of findChildren() says nothing about where a
// button stands. An unknown id gives an empty list.
std::vector<QAbstractButton*> SystemDataPage::rowButtons(const std::string& id) const {
    std::vector<QAbstractButton*> buttons;
    if (QWidget* found = row(id)) {
        for (auto* button : found->findChildren<PillButton*>()) {
            buttons.push_back(button);
        }
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    }
    return buttons;
}

// Replaces the whole content. Without a report it shows the placeholder and leaves rows_ empty, so
// row() and focusRows() find nothing.
void SystemDataPage::rebuildContent(const std::vector<Part>& parts) {
    if (shown_) {
        // Deleted later, because the rebuild may be running inside a call that still uses the old
        // widgets. Hidden at once so that old and new content are never seen together.
        shown_->deleteLater();
        shown_->hide();
        shown_ = nullptr;
    }
    rows_.clear();
    if (!model_.systemDataReport()) {
        shown_ = new SectionEmptyState("cpu.fill", sectionHex(AppSection::systemData),
                                       systemDataText("Looking inside System data…"), true);
        contentLayout_->addWidget(shown_);
        return;
    }
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);
    const std::int64_t largest = largestBytes(parts);
    for (const auto& part : parts) {
        const QColor tint = hexColor(part.warning ? warningHex : sectionHex(AppSection::systemData));
        auto* inner = new QWidget;
        auto* rowLayout = new QHBoxLayout(inner);
        rowLayout->setContentsMargins(14, 14, 14, 14);
        rowLayout->setSpacing(14);
        rowLayout->addWidget(new ToolSymbol(part.symbol, 15, tint, QSize(32, 32),
                                            ToolSymbol::Tile{withOpacity(tint, 0.12), 8}));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(styledLabel(part.title, systemFont(14, QFont::Medium), Theme::text()));
        QLabel* explanation = styledLabel(part.explanation, systemFont(12), Theme::textTertiary());
        explanation->setWordWrap(true);
        texts->addWidget(explanation);
        rowLayout->addLayout(texts, 1);
        rowLayout->addSpacing(12);
        if (part.bytes >= 1) {
            // The share of the largest row: 5 GB beside a largest row of 20 GB fills a quarter.
            auto* meter = new PixelMeter(
                largest >= 1 ? static_cast<double>(part.bytes) / static_cast<double>(largest) : 0, tint);
            rowLayout->addWidget(meter);
            rowLayout->addWidget(new SizeColumn(part.bytes));
        }
        for (const auto& entry : part.actions) {
            auto* button = new SmallPillButton(entry.title);
            // "Remove" and "Show" stand on several rows: a reader hears which part each acts on.
            if (entry.kind == Action::Kind::pruneDocker || entry.kind == Action::Kind::reveal) {
                // Both titles are put in by a single arg() call, so a "%1" or "%2" inside a disk's
                // name isn't replaced in turn.
                button->setAccessibleName(
                    tr("%1 %2", "Button, accessibility: the button's title, then the title of its row")
                        .arg(entry.title, part.title));
            }
            button->setEnabled(!working_);
            // The action is captured by value and the call is queued: the operation it starts
            // rebuilds the list and deletes this button, which must not happen while the button is
            // still handling its click.
            connect(
                button, &QAbstractButton::clicked, this, [this, entry] { run(entry); }, Qt::QueuedConnection);
            rowLayout->addWidget(button);
        }
        CardFrame* frame = card(inner, part.warning ? withOpacity(tint, 0.4) : Theme::cardStroke());
        column->addWidget(frame);
        rows_.emplace_back(part.id, frame);
    }
    column->addStretch(1);
    shown_ = makeToolScrollArea(list);
    contentLayout_->addWidget(shown_);
}

// Brings everything shown in line with the model and the two flags, and can be called at any time.
// Code that changes working_, isMeasuring_ or notice_ has to call it afterwards, as nothing else
// watches them.
void SystemDataPage::refresh() {
    const std::vector<Part> list = currentParts();
    scaffold_->setHeadline(headline(model_.systemDataReport().has_value(), systemDataBytes()),
                           static_cast<double>(systemDataBytes().value_or(0)));
    scaffold_->setDetail(detail(list));
    scaffold_->setScanning(isMeasuring_ || working_);
    barNote_->setText(
        notice_.value_or(systemDataText("macOS owns these. Spacewren explains each one and offers "
                                        "the fix macOS or the app itself allows.")));
    dots_->setVisible(working_);
    measureButton_->setEnabled(!isMeasuring_ && !working_);
    if (working_ && confirmation_) {
        confirmation_->close();
    }
    // Rebuilt only when something shown changed, so the list keeps its scroll position while measuring.
    const bool hasReport = model_.systemDataReport().has_value();
    // working_ is compared too, since it decides whether the row buttons are enabled, and so is
    // the presence of a report, since an empty list can mean the placeholder or a report with no
    // parts. isMeasuring_ is left out because the rows don't depend on it.
    if (!shown_ || list != shownParts_ || working_ != shownWorking_ || hasReport != shownHasReport_) {
        shownParts_ = list;
        shownWorking_ = working_;
        shownHasReport_ = hasReport;
        rebuildContent(list);
    }
}

} // namespace Spacewren
