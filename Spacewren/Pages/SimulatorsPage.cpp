/*
 * Lists simulator devices and runtimes from the engine, lets the user tick them and deletes the
 * ticked ones. load fetches the lists and stores them in the model; the model's change signals
 * lead to refresh, which redraws the bar and either rebuilds the list or only updates its ticks.
 * Both actions raise working_, run through the engine and list again afterwards, so the page shows
 * what is really there. The lists and ticks live in the model; the page itself keeps the notice,
 * the flags of the last listing and the widgets of the current list.
 */
#include "Spacewren/Pages/SimulatorsPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ListGroupHeader.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/RowDissolve.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Pages/SimulatorRow.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Pages/ToolPageParts.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/WatchFuture.h"

#include "WrenbaseDirect/SimulatorBadges.h"
#include "WrenbaseDirect/SimulatorError.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>

namespace Spacewren {

using WrenbaseDirect::SimulatorDevice;
using WrenbaseDirect::SimulatorRuntime;

namespace {

constexpr std::uint32_t successHex = 0x5BDB75;

// Looks the text up in the page's own translation context from a free function. An n of -1 is Qt's
// value for a text without a plural count.
QString simulatorsText(const char* source, const char* comment = nullptr, int n = -1) {
    return QCoreApplication::translate("Spacewren::SimulatorsPage", source, comment, n);
}

// The value of a finished future; none when it failed or was cancelled.
template <typename T> std::optional<T> resultOf(const QFuture<T>& future) {
    // waitForFinished throws what the run threw, so a failed run ends in the catch and gives no
    // value. It is called on a copy because it is not a const member; the copy shares the same
    // run.
    try {
        QFuture<T>(future).waitForFinished();
        if (!future.isCanceled() && future.resultCount() > 0) {
            return future.result();
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// How many items a finished device deletion counts as refused.
int refusedCount(const QFuture<void>& run) {
    try {
        QFuture<void>(run).waitForFinished();
    } catch (const WrenbaseDirect::SimulatorError& error) {
        // The error lists the refused items: three give 3, and an empty list still gives 1, so
        // this failure is not told as a success.
        return std::max(1, static_cast<int>(error.refused.size()));
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

bool failed(const QFuture<void>& run) {
    try {
        QFuture<void>(run).waitForFinished();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// Largest first, and items of equal size keep the order the engine gave them. It sorts its own
// copy, so the model's list stays as it was.
template <typename T> std::vector<T> bySize(std::vector<T> items) {
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.bytes > b.bytes; });
    return items;
}

template <typename T> std::int64_t summed(const std::vector<T>& items) {
    std::int64_t sum = 0;
    for (const auto& item : items) {
        sum += item.bytes;
    }
    return sum;
}

} // namespace

SimulatorsPage::SimulatorsPage(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    QWidget* content = nullptr;
    contentLayout_ = makeHolder(content);
    bar_ = new PageBar(QString(), hexColor(sectionHex(AppSection::simulators)));
    barNote_ = bar_->note();
    // A deletion's outcome is told there.
    makeNoticeAccessible(barNote_);
    dots_ = bar_->dots();
    shutDownButton_ = new PillButton(simulatorsText("Shut down running"));
    // Queued, so the slot runs after the button has finished its click; the slot leads to a
    // refresh that disables the button.
    connect(shutDownButton_, &QAbstractButton::clicked, this, &SimulatorsPage::shutDownRunning,
            Qt::QueuedConnection);
    bar_->addButton(shutDownButton_);
    deleteButton_ = new AccentButton(simulatorsText("Delete"), sectionHex(AppSection::simulators));
    connect(deleteButton_, &QAbstractButton::clicked, this, &SimulatorsPage::requestDelete,
            Qt::QueuedConnection);
    bar_->addButton(deleteButton_);
    scaffold_ = installScaffold(this, AppSection::simulators, content, bar_);

    // Set before the signal is connected, as the handler compares it with the new state.
    devicesLoaded_ = model_.simulatorDevices().has_value();
    connect(&model_, &AppModel::simulatorDevicesChanged, this, [this] {
        const bool loaded = model_.simulatorDevices().has_value();
        // Only the step from a list to none counts as cleared. The first listing and later updates
        // must not start another load, or the list that load stores would set off the next.
        const bool cleared = devicesLoaded_ && !loaded;
        devicesLoaded_ = loaded;
        refresh();
        if (cleared) {
            load(true);
        }
    });
    connect(&model_, &AppModel::simulatorRuntimesChanged, this, &SimulatorsPage::refresh);
    connect(&model_, &AppModel::simulatorSelectionChanged, this, &SimulatorsPage::refresh);
    connect(&model_, &AppModel::simulatorInUseChanged, this, &SimulatorsPage::refresh);

    refresh();
    // Suggested ticks are set only when the model had no list yet; otherwise the ticks already
    // made are kept.
    load(!devicesLoaded_);
}

// Asks the engine four things in turn: whether simulators are available, then the devices, the
// runtimes and the SDK versions. The model is written only after the last answer, so a failed
// listing leaves the old lists and ticks in place. done, if given, hears after the refresh whether
// the listing worked.
void SimulatorsPage::load(bool preselect, std::function<void(bool)> done) {
    const auto finish = [this, done](bool listed) {
        listingFailed_ = !listed;
        if (!listed) {
            notice_ = simulatorsText("The simulators could not be listed.");
            // listingNotice_ marks that notice_ holds this failure text. A later good listing then
            // removes it, but leaves a deletion's outcome standing.
            listingNotice_ = true;
        } else if (listingNotice_) {
            notice_.reset();
            listingNotice_ = false;
        }
        refresh();
        if (done) {
            done(listed);
        }
    };
    watchFuture(
        this, model_.engine().simulatorsAvailable(), [this, preselect, finish](const QFuture<bool>& run) {
            // A check that failed counts as missing. This steers only the text of the empty page;
            // the listing goes on either way.
            xcodeMissing_ = !resultOf(run).value_or(false);
            watchFuture(
                this, model_.engine().simulatorDevices(), [this, preselect, finish](const auto& devicesRun) {
                    const auto devices = resultOf(devicesRun);
                    if (!devices) {
                        finish(false);
                        return;
                    }
                    watchFuture(
                        this, model_.engine().simulatorRuntimes(),
                        [this, preselect, finish, devices = *devices](const auto& runtimesRun) {
                            const auto runtimes = resultOf(runtimesRun);
                            if (!runtimes) {
                                finish(false);
                                return;
                            }
                            watchFuture(
                                this, model_.engine().simulatorSDKVersions(),
                                [this, preselect, finish, devices, runtimes = *runtimes](const auto& sdkRun) {
                                    // A failed SDK query does not end the listing: the badges are
                                    // then worked out with no SDK versions.
                                    const auto sdks = resultOf(sdkRun).value_or(std::set<std::string>{});
                                    TextMap inUse;
                                    for (const auto& device : devices) {
                                        if (auto badge = WrenbaseDirect::deviceBadges(device, model_.now(),
                                                                                      windowDays)) {
                                            inUse[device.udid] = *badge;
                                        }
                                    }
                                    for (const auto& runtime : runtimes) {
                                        if (auto badge = WrenbaseDirect::runtimeBadges(
                                                runtime, devices, sdks, model_.now(), windowDays)) {
                                            inUse[runtime.identifier] = *badge;
                                        }
                                    }
                                    // The badges and runtimes go in before the devices: refresh
                                    // treats the page as loaded once the model has devices, and
                                    // should then find the rest in place.
                                    model_.setSimulatorInUse(inUse);
                                    model_.setSimulatorRuntimes(runtimes);
                                    model_.setSimulatorDevices(devices);

                                    // A tick survives only if its item is still listed and can be
                                    // deleted. With ticks on A, B and C, where B has been booted
                                    // since and C is gone, only A is kept.
                                    IdentifierSet kept;
                                    for (const auto& id : model_.simulatorSelection()) {
                                        const bool device =
                                            std::any_of(devices.begin(), devices.end(), [&](const auto& d) {
                                                return d.udid == id && !d.isBooted;
                                            });
                                        const bool runtime =
                                            std::any_of(runtimes.begin(), runtimes.end(), [&](const auto& r) {
                                                return r.identifier == id && r.deletable;
                                            });
                                        if (device || runtime) {
                                            kept.insert(id);
                                        }
                                    }
                                    model_.setSimulatorSelection(kept);

                                    if (preselect) {
                                        // 2,592,000 seconds are 30 days of 86,400 seconds.
                                        const Wrenbase::Date cutoff =
                                            model_.now() - std::chrono::seconds(2'592'000);
                                        for (const auto& device : devices) {
                                            // Devices with a badge are not suggested, even if
                                            // their runtime is missing.
                                            if (inUse.contains(device.udid)) {
                                                continue;
                                            }
                                            // A device with no known last use is suggested only if
                                            // it is unavailable; without the lastUsed test the
                                            // comparison would read an empty optional. Runtimes
                                            // get no suggestion.
                                            if (!device.isAvailable ||
                                                (device.lastUsed && *device.lastUsed < cutoff)) {
                                                IdentifierSet selection = model_.simulatorSelection();
                                                selection.insert(device.udid);
                                                model_.setSimulatorSelection(selection);
                                            }
                                        }
                                    }
                                    finish(true);
                                });
                        });
                });
        });
}

void SimulatorsPage::shutDownRunning() {
    if (working_) {
        return;
    }
    // actionStarts comes before the refresh, because the refresh disables the buttons and Qt takes
    // the focus from a disabled widget.
    actionStarts(this, focusRows(), {});
    working_ = true;
    refresh();
    watchFuture(this, model_.engine().shutdownSimulators(), [this](const QFuture<void>&) {
        load(false, [this](bool) {
            // working_ falls only after the new listing, so the buttons stay disabled until the
            // page is up to date.
            working_ = false;
            refresh();
            actionEnded(this);
        });
    });
}

// Lists again, deletes the ticked devices in one call, then the ticked runtimes one after another,
// and leaves the result to finishDeletion. working_ stays set throughout, which also turns away a
// second call.
void SimulatorsPage::deleteSelected() {
    if (working_) {
        return;
    }
    // The keyboard goes on at the row that takes the place of the first one deleted.
    std::string first;
    // rowOrder_ follows the screen, so this is the topmost ticked row that can be deleted; first
    // stays empty if there is none.
    for (const SimulatorRow* row : rowOrder_) {
        if (model_.simulatorSelection().contains(row->values().identifier) && !row->values().locked) {
            first = row->values().identifier;
            break;
        }
    }
    actionStarts(this, focusRows(), first);
    working_ = true;
    refresh();
    // The fresh listing drops ticks on items that were booted or went away since, so what follows
    // works on the current state.
    load(false, [this](bool listed) {
        if (!listed) {
            // Without fresh lists nothing can be judged: delete nothing and keep the ticks.
            working_ = false;
            notice_ = simulatorsText("The simulators could not be listed, so nothing was deleted.");
            // load has just marked the notice as its own; cleared, so the next good listing does
            // not remove this message.
            listingNotice_ = false;
            refresh();
            actionEnded(this, barNote_);
            return;
        }
        // Measured after the fresh listing, so the difference in finishDeletion does not take in
        // changes from before it.
        const std::int64_t before = totalBytes();
        std::vector<std::string> udids;
        for (const auto& device : selectedDevices()) {
            udids.push_back(device.udid);
        }
        std::vector<std::string> runtimes;
        for (const auto& runtime : selectedRuntimes()) {
            runtimes.push_back(runtime.identifier);
        }
        watchFuture(this, model_.engine().deleteSimulators(udids),
                    [this, before, runtimes](const QFuture<void>& run) {
                        auto failures = std::make_shared<int>(refusedCount(run));
                        // Holds the step function so that it can start itself for the next
                        // runtime. The function owns its own holder through the capture, so the
                        // last step empties the holder; otherwise neither would be freed.
                        auto next = std::make_shared<std::function<void(std::size_t)>>();
                        *next = [this, before, runtimes, failures, next](std::size_t index) {
                            // Reached at once when no runtime is ticked. With two runtimes the
                            // steps run with index 0, 1 and 2, and the last one only finishes.
                            if (index == runtimes.size()) {
                                finishDeletion(before, *failures);
                                *next = nullptr;
                                return;
                            }
                            watchFuture(this, model_.engine().deleteSimulatorRuntime(runtimes[index]),
                                        [failures, next, index](const QFuture<void>& runtimeRun) {
                                            if (failed(runtimeRun)) {
                                                // A refused runtime is counted and the next one is
                                                // still tried.
                                                ++*failures;
                                            }
                                            (*next)(index + 1);
                                        });
                        };
                        (*next)(0);
                    });
    });
}

// Lists once more and takes the space freed from the two totals, not from the sizes of the ticked
// items: 40 GB before and 34 GB after give 6 GB, even if more was ticked.
void SimulatorsPage::finishDeletion(std::int64_t sizeBefore, int failures) {
    load(false, [this, sizeBefore, failures](bool listed) {
        working_ = false;
        ++burst_;
        // A failed listing has set this flag and its own text; both are replaced here, so a later
        // good listing leaves the outcome standing.
        listingNotice_ = false;
        if (listed) {
            model_.setSimulatorSelection({});
            std::int64_t freed = sizeBefore - totalBytes();
            // The total can also grow in between; that is told as nothing freed, not as a negative
            // size.
            if (freed < 1) {
                freed = 0;
            }
            const QString size = formatBytes(freed);
            notice_ = failures > 0 ? tr("Freed %1; %n items were refused by simctl.",
                                        "Byte size, then plural variants by failure count", failures)
                                         .arg(size)
                                   : simulatorsText("Deleted %1.", "Placeholder is a byte size").arg(size);
        } else {
            // Stale lists would make everything look deleted: say nothing about the space.
            notice_ =
                failures > 0
                    ? tr("%n items were refused by simctl. The simulators could not be listed again, so "
                         "the space freed is unknown.",
                         nullptr, failures)
                    : simulatorsText(
                          "Deleted. The simulators could not be listed again, so the space freed is "
                          "unknown.");
        }
        refresh();
        actionEnded(this, barNote_);
    });
}

// erase gives the number removed, so a 0 means the identifier was not ticked and is added. The
// model is changed, not the row: the tick follows through the model's signal, refresh and
// updateRows.
void SimulatorsPage::toggleSelection(const std::string& identifier) {
    IdentifierSet selection = model_.simulatorSelection();
    if (!selection.erase(identifier)) {
        selection.insert(identifier);
    }
    model_.setSimulatorSelection(selection);
}

bool SimulatorsPage::isInUse(const std::string& identifier) const {
    return !model_.simulatorInUse().empty() && model_.simulatorInUse().contains(identifier);
}

// Only devices that are both ticked and not booted. The deletion, the size in the button and its
// enabled state go by this, so a tick on a booted device has no effect on them.
std::vector<SimulatorDevice> SimulatorsPage::selectedDevices() const {
    std::vector<SimulatorDevice> selected;
    for (const auto& device : model_.simulatorDevices().value_or(std::vector<SimulatorDevice>{})) {
        if (model_.simulatorSelection().contains(device.udid) && !device.isBooted) {
            selected.push_back(device);
        }
    }
    return selected;
}

std::vector<SimulatorRuntime> SimulatorsPage::selectedRuntimes() const {
    std::vector<SimulatorRuntime> selected;
    for (const auto& runtime : model_.simulatorRuntimes().value_or(std::vector<SimulatorRuntime>{})) {
        if (model_.simulatorSelection().contains(runtime.identifier) && runtime.deletable) {
            selected.push_back(runtime);
        }
    }
    return selected;
}

std::int64_t SimulatorsPage::selectedBytes() const {
    return summed(selectedDevices()) + summed(selectedRuntimes());
}

std::int64_t SimulatorsPage::totalBytes() const {
    return summed(model_.simulatorDevices().value_or(std::vector<SimulatorDevice>{})) +
           summed(model_.simulatorRuntimes().value_or(std::vector<SimulatorRuntime>{}));
}

// The scale shared by the meters of both sections, so a runtime's bar can be compared with a
// device's.
std::int64_t SimulatorsPage::largestBytes() const {
    std::int64_t largest = 0;
    for (const auto& device : model_.simulatorDevices().value_or(std::vector<SimulatorDevice>{})) {
        largest = std::max(largest, device.bytes);
    }
    for (const auto& runtime : model_.simulatorRuntimes().value_or(std::vector<SimulatorRuntime>{})) {
        largest = std::max(largest, runtime.bytes);
    }
    return largest;
}

QString SimulatorsPage::headlineText() const {
    return model_.simulatorDevices() ? formatBytes(totalBytes()) : simulatorsText("Measuring…");
}

std::optional<QString> SimulatorsPage::detailText() const {
    if (!model_.simulatorDevices() || totalBytes() <= 0) {
        return std::nullopt;
    }
    const auto devices = static_cast<int>(model_.simulatorDevices()->size());
    const auto runtimes =
        static_cast<int>(model_.simulatorRuntimes().value_or(std::vector<SimulatorRuntime>{}).size());
    const char* note = "Plural variants for device and runtime counts; last placeholder is a byte size";
    return tr("%n devices", "Plural variants for device and runtime counts; last placeholder is a byte size",
              devices) +
           QStringLiteral(", ") +
           tr("%n runtimes", "Plural variants for device and runtime counts; last placeholder is a byte size",
              runtimes) +
           QStringLiteral(" · ") + simulatorsText("%1 selected", note).arg(formatBytes(selectedBytes()));
}

QString SimulatorsPage::deleteTitle() const {
    if (model_.simulatorSelection().empty()) {
        return simulatorsText("Delete", "Button: delete files without the Trash");
    }
    return simulatorsText("Delete %1", "Button; placeholder is a byte size")
        .arg(formatBytes(selectedBytes()));
}

QString SimulatorsPage::confirmTitle() const {
    return simulatorsText("Delete %1 of simulators?").arg(formatBytes(selectedBytes()));
}

QString SimulatorsPage::confirmMessage() const {
    int inUse = 0;
    for (const auto& id : model_.simulatorSelection()) {
        inUse += isInUse(id) ? 1 : 0;
    }
    QString message;
    if (inUse > 0) {
        message = tr("%n of them are still in use. ",
                     "Plural variants by count; ends with a space before the next sentence", inUse);
    }
    return message + simulatorsText("Their apps and data are deleted for good. This can't be undone.");
}

void SimulatorsPage::requestDelete() {
    // A question still open may show the size of an earlier selection, so it is closed and a new
    // one is asked.
    if (confirmation_) {
        confirmation_->close();
    }
    confirmation_ = openToolConfirmation(this, confirmTitle(), confirmMessage(), simulatorsText("Delete"),
                                         [this] { deleteSelected(); });
}

std::vector<SimulatorRow*> SimulatorsPage::rows() const {
    return rowOrder_;
}

// Locked rows have a disabled box that cannot take the focus, so they are left out.
ActionFocus::Rows SimulatorsPage::focusRows() const {
    Rows rows;
    for (SimulatorRow* row : rowOrder_) {
        if (row->checkBox()->isEnabled()) {
            rows.emplace_back(row->values().identifier, row->checkBox());
        }
    }
    return rows;
}

bool SimulatorsPage::focusAfterAction() {
    return focusRowAfterAction(focusRows());
}

// Builds the content anew: a status text when there are no lists or no items, else the sections.
// The order matters: pictures of the old rows come first, then the old widgets go, then the new
// list is built and the change between the two is played.
void SimulatorsPage::rebuildList() {
    // Snapshots of what the list shows now: rows that leave dissolve out of the new list, new rows in.
    std::vector<std::pair<std::string, QPixmap>> before;
    // Animation needs an old list that is on the screen; after an empty state listItems_ is empty
    // and the new list simply appears.
    const bool animate = shown_ != nullptr && !listItems_.empty() && shown_->isVisible() &&
                         !Motion::animationsSuppressed(this);
    if (animate) {
        for (const auto& [key, widget] : listItems_) {
            before.emplace_back(key, widget->grab());
        }
    }
    // listItems_, rowsByID_ and rowOrder_ hold bare pointers into the old widget, so they are
    // emptied along with it.
    listItems_.clear();
    if (shown_) {
        shown_->hide();
        shown_->deleteLater();
        shown_ = nullptr;
    }
    rowsByID_.clear();
    rowOrder_.clear();
    sectionTitles_.clear();
    emptyText_.reset();

    const auto& devices = model_.simulatorDevices();
    const auto runtimes = model_.simulatorRuntimes().value_or(std::vector<SimulatorRuntime>{});
    if (!devices) {
        // A listing that failed before anything was shown is said so instead of asking forever.
        emptyText_ = listingFailed_ ? simulatorsText("The simulators could not be listed.")
                                    : simulatorsText("Asking Xcode for simulators…");
        shown_ =
            new SectionEmptyState("iphone", sectionHex(AppSection::simulators), *emptyText_, !listingFailed_);
    } else if (devices->empty() && runtimes.empty()) {
        emptyText_ = xcodeMissing_
                         ? simulatorsText("Simulators come with Xcode, which isn't installed on this Mac.")
                         : simulatorsText("No simulators on this Mac.");
        shown_ = new SectionEmptyState("checkmark.seal.fill", successHex, *emptyText_, false);
    } else {
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(18, 8, 18, 8);
        column->setSpacing(0);
        const std::int64_t largest = largestBytes();
        const Wrenbase::Date now = model_.now();
        const auto add = [&](SimulatorRow::Values values) {
            // Copied first: values is moved into the row, and the toggle needs an id of its own
            // that outlives this call.
            const std::string id = values.identifier;
            auto* row = new SimulatorRow(std::move(values), largest, [this, id] { toggleSelection(id); });
            column->addWidget(row);
            // The prefixes keep rows and headers apart in one list; pinSectionHeader finds the
            // headers by h: and playListChange compares the keys of two lists.
            listItems_.emplace_back("r:" + id, row);
            rowsByID_[id] = row;
            rowOrder_.push_back(row);
        };
        if (!devices->empty()) {
            sectionTitles_ << simulatorsText("Devices");
            auto* header = new ListGroupHeader(simulatorsText("Devices"), summed(*devices), nullptr);
            column->addWidget(header);
            header->setObjectName(QStringLiteral("Devices"));
            header->setProperty("title", simulatorsText("Devices"));
            header->setProperty("bytes", static_cast<qlonglong>(summed(*devices)));
            listItems_.emplace_back("h:Devices", header);
            for (const auto& device : bySize(*devices)) {
                add(SimulatorRow::device(device, model_.simulatorInUse(), model_.simulatorSelection(), now));
            }
        }
        if (!runtimes.empty()) {
            sectionTitles_ << simulatorsText("Runtimes");
            auto* header = new ListGroupHeader(simulatorsText("Runtimes"), summed(runtimes), nullptr);
            column->addWidget(header);
            header->setObjectName(QStringLiteral("Runtimes"));
            header->setProperty("title", simulatorsText("Runtimes"));
            header->setProperty("bytes", static_cast<qlonglong>(summed(runtimes)));
            listItems_.emplace_back("h:Runtimes", header);
            for (const auto& runtime : bySize(runtimes)) {
                add(SimulatorRow::runtime(runtime, model_.simulatorInUse(), model_.simulatorSelection(),
                                          now));
            }
        }
        column->addStretch(1);
        auto* scroll = makeToolScrollArea(list);
        shown_ = scroll;
        if (animate) {
            playListChange(column, before);
        }
        // The section headers stay pinned at the top while their rows scroll under them.
        const auto pin = [this, scroll] { pinSectionHeader(scroll); };
        // The range can change when the list is laid out or resized, so the pinned header is
        // placed again without any scrolling. The area is the context, so the connections end with
        // it.
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, scroll, pin);
        connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll, pin);
    }
    contentLayout_->addWidget(shown_);
}

// Keeps a copy of the header whose rows are at the top of the view. listItems_ is in screen order,
// so the last header above the top edge is the current section and the first one at or below it is
// the next.
void SimulatorsPage::pinSectionHeader(QScrollArea* scroll) {
    QWidget* viewport = scroll->viewport();
    const ListGroupHeader* current = nullptr;
    std::optional<int> nextTop;
    for (const auto& [key, widget] : listItems_) {
        if (!key.starts_with("h:")) {
            continue;
        }
        const int top = widget->mapTo(viewport, QPoint(0, 0)).y();
        if (top >= 0) {
            nextTop = top;
            break;
        }
        current = static_cast<const ListGroupHeader*>(widget);
    }
    auto* pinned = viewport->findChild<ListGroupHeader*>(QStringLiteral("pinnedSection"));
    // No header has scrolled past the top, so no copy is needed.
    if (current == nullptr) {
        delete pinned;
        return;
    }
    if (pinned == nullptr || pinned->property("section").toString() != current->objectName()) {
        delete pinned;
        pinned = new ListGroupHeader(current->property("title").toString(),
                                     current->property("bytes").toLongLong(), nullptr, viewport);
        pinned->setObjectName(QStringLiteral("pinnedSection"));
        pinned->setProperty("section", current->objectName());
        // Opaque: the rows scrolling under it must not show through the viewport's clear ground.
        pinned->setBackgroundRole(QPalette::Window);
        pinned->show();
    }
    // The next section's header pushes the pinned one up as it arrives.
    const int height = current->height();
    // With a header 30 high and the next one at 12, the copy goes to -18, so the two meet without
    // overlap; at 30 or more, or with no next header, it sits at 0.
    const int top = nextTop ? std::min(0, *nextTop - height) : 0;
    // The copy is a child of the viewport outside any layout, so it is placed by hand and raised
    // above the rows.
    pinned->setGeometry(current->mapTo(viewport, QPoint(0, 0)).x(), top, current->width(), height);
    pinned->raise();
}

// Plays the change from the old list to the new one, which is already built: leaving items are put
// back as pictures in their old place, new ones dissolve in, and those in both lists stay still.
// Items are matched by key.
void SimulatorsPage::playListChange(QVBoxLayout* column,
                                    const std::vector<std::pair<std::string, QPixmap>>& before) {
    const Timing timing = Timing::easeIn(0.6);
    constexpr double cell = 5;
    std::map<std::string, QWidget*> now(listItems_.begin(), listItems_.end());
    std::set<std::string> was;
    for (const auto& [key, snapshot] : before) {
        was.insert(key);
    }
    // A leaving row keeps its place above the next old row that stays, or at the end.
    std::vector<const QPixmap*> pending;
    auto place = [&](int index) {
        for (const QPixmap* snapshot : pending) {
            LeavingRow::leave(column, index++, *snapshot, cell, sectionHex(AppSection::simulators), timing);
        }
        pending.clear();
    };
    for (const auto& [key, snapshot] : before) {
        auto found = now.find(key);
        if (found == now.end()) {
            pending.push_back(&snapshot);
        } else if (!pending.empty()) {
            // Old A, B, C and new A, C: B waits in pending until C turns up, and goes in at C's
            // index. The index is asked for anew, as earlier pictures have moved the rows down.
            place(column->indexOf(found->second));
        }
    }
    if (!pending.empty()) {
        place(column->count() - 1); // before the closing stretch
    }
    for (const auto& [key, widget] : listItems_) {
        if (!was.contains(key)) {
            dissolveIn(widget, cell, sectionHex(AppSection::simulators), timing);
        }
    }
}

// Selection changes end here instead of in a rebuild, so the rows and the scroll position stay.
void SimulatorsPage::updateRows() {
    for (auto& [id, row] : rowsByID_) {
        row->setSelected(model_.simulatorSelection().contains(id));
    }
}

void SimulatorsPage::refresh() {
    const bool loaded = model_.simulatorDevices().has_value();
    // After a first listing that failed there is nothing to measure, so the headline goes;
    // Measuring… stays only while an answer may still come.
    if (loaded || !listingFailed_) {
        scaffold_->setHeadline(headlineText(), static_cast<double>(totalBytes()));
    } else {
        scaffold_->setHeadline(std::nullopt, 0);
    }
    scaffold_->setDetail(detailText());
    // The condition covers loaded or failed together: until the first listing has ended either
    // way, the page counts as busy.
    scaffold_->setScanning(loaded || listingFailed_ ? working_ : true);
    scaffold_->setBurst(burst_);

    barNote_->setText(notice_.value_or(
        simulatorsText("Deleted for good. Xcode downloads a runtime again when a project needs it.")));
    dots_->setVisible(working_);
    const auto devices = model_.simulatorDevices().value_or(std::vector<SimulatorDevice>{});
    shutDownButton_->setVisible(
        std::any_of(devices.begin(), devices.end(), [](const auto& device) { return device.isBooted; }));
    shutDownButton_->setEnabled(!working_);
    deleteButton_->setText(deleteTitle());
    // The button goes by what can really be deleted, not by the number of ticks.
    deleteButton_->setEnabled(!working_ && !(selectedDevices().empty() && selectedRuntimes().empty()));
    deleteButton_->updateGeometry();

    // The key holds what the rows are drawn from except the ticks, so a changed selection gives an
    // equal key and takes the cheap path. Model data that the rows newly show has to be added
    // here, or they would not be rebuilt for it.
    ListKey key{model_.simulatorDevices(), model_.simulatorRuntimes(), model_.simulatorInUse(), xcodeMissing_,
                listingFailed_};
    if (!listKey_ || !(*listKey_ == key)) {
        listKey_ = std::move(key);
        rebuildList();
    } else {
        updateRows();
    }
}

} // namespace Spacewren
