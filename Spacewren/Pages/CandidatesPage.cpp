#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/FadeIn.h"
#include "Spacewren/Design/FrameSlices.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/ScanStoppedState.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Model/RemovalReasonText.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/KeepCandidateAction.h"
#include "Spacewren/Pages/ListPageBody.h"
#include "Spacewren/Pages/RemoveSelectionAction.h"

#include "Wrenbase/HashCombine.h"
#include "Wrenbase/Removal/RemovalChoice.h"

#include <QStackedLayout>
#include <QTimer>

#include <functional>

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace Spacewren {

// ---- values ----

namespace {

// Copies of the members `first` up to `end`, for the rows that show them.
std::vector<Wrenbase::CleanupCandidate> copies(const CandidatesPage::Members& members, std::size_t first,
                                               std::size_t end) {
    std::vector<Wrenbase::CleanupCandidate> result;
    result.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
        result.push_back(*members[i]);
    }
    return result;
}

// A snapshot summed up item by item, in as many steps as it takes.
struct SnapshotSum {
    CandidatesPage::Snapshot snapshot;
    std::size_t next = 0;
    std::size_t deletedCount = 0;

    // Adds up to `count` more items; true once all are in.
    bool add(const std::set<std::string>& selectedIDs, CleaningMode mode, std::size_t count) {
        const std::size_t end = std::min(snapshot.items.size(), next + count);
        for (; next < end; ++next) {
            const auto& item = snapshot.items[next];
            // What will always be refused is listed, but it is not space that can go.
            snapshot.totalBytes += item.refusal ? 0 : item.bytes;
            if (!selectedIDs.contains(item.id)) {
                continue;
            }
            snapshot.selection.push_back(&item);
            snapshot.selectedBytes += item.bytes;
            snapshot.movedToTrash = snapshot.movedToTrash || Wrenbase::RemovalChoice::goesOnlyToTrash(item);
            // The same split the model's removal makes.
            if (Wrenbase::RemovalChoice::deletesForGood(item, mode == CleaningMode::full, false)) {
                ++deletedCount;
                snapshot.deletedBytes += item.bytes;
            }
        }
        snapshot.deletes = !snapshot.selection.empty() && deletedCount == snapshot.selection.size();
        snapshot.mixedDelete = deletedCount > 0 && deletedCount < snapshot.selection.size();
        return next == snapshot.items.size();
    }
};

// Members sorted largest first, stably, a bounded piece per step: runs of `run` items, each sorted in one
// step, then merged `run` items a step.
class SlicedSort {
  public:
    explicit SlicedSort(CandidatesPage::Members members) : items_(std::move(members)) {}

    // True once the members are in order.
    bool step() {
        if (sorted_ < items_.size()) {
            const std::size_t end = std::min(items_.size(), sorted_ + run);
            std::stable_sort(items_.begin() + static_cast<std::ptrdiff_t>(sorted_),
                             items_.begin() + static_cast<std::ptrdiff_t>(end), larger);
            sorted_ = end;
            if (sorted_ < items_.size() || items_.size() <= run) {
                return sorted_ == items_.size();
            }
            for (std::size_t first = 0; first < items_.size(); first += run) {
                cursors_.push_back({first, std::min(items_.size(), first + run)});
            }
            std::make_heap(cursors_.begin(), cursors_.end(), after());
            merged_.reserve(items_.size());
        }
        for (std::size_t taken = 0; taken < run && !cursors_.empty(); ++taken) {
            std::pop_heap(cursors_.begin(), cursors_.end(), after());
            Cursor& next = cursors_.back();
            merged_.push_back(items_[next.at++]);
            if (next.at == next.end) {
                cursors_.pop_back();
            } else {
                std::push_heap(cursors_.begin(), cursors_.end(), after());
            }
        }
        if (!cursors_.empty()) {
            return false;
        }
        items_.swap(merged_);
        merged_.clear();
        return true;
    }

    CandidatesPage::Members take() { return std::move(items_); }

    static constexpr std::size_t run = 4'096;

  private:
    struct Cursor {
        std::size_t at;
        std::size_t end;
    };
    // The heap's order: the larger item first, and of equal ones the earlier run's, which keeps the sort
    // stable.
    struct After {
        const CandidatesPage::Members* items;
        bool operator()(const Cursor& a, const Cursor& b) const {
            const auto* x = (*items)[a.at];
            const auto* y = (*items)[b.at];
            return x->bytes != y->bytes ? x->bytes < y->bytes : a.at > b.at;
        }
    };

    static bool larger(const Wrenbase::CleanupCandidate* a, const Wrenbase::CleanupCandidate* b) {
        return a->bytes > b->bytes;
    }
    After after() const { return After{&items_}; }

    CandidatesPage::Members items_;
    CandidatesPage::Members merged_;
    std::vector<Cursor> cursors_;
    std::size_t sorted_ = 0;
};

// A list's key and groups, made a step at a time: its items hashed and put in their kind's group, then each
// group sorted.
struct ListPreparation {
    std::size_t key = 0;
    std::size_t next = 0;
    std::map<Wrenbase::CleanupKind, CandidatesPage::Members> byKind;
    std::vector<std::pair<Wrenbase::CleanupKind, SlicedSort>> sorts;
    std::size_t sorting = 0;
    std::vector<CandidatesPage::Group> groups;
    bool bucketed = false;

    // True once the key and the groups are made.
    bool step(std::span<const Wrenbase::CleanupCandidate> items, std::size_t count) {
        if (!bucketed) {
            const std::size_t end = std::min(items.size(), next + count);
            for (; next < end; ++next) {
                const auto& item = items[next];
                Wrenbase::hashValue(key, item.id);
                Wrenbase::hashValue(key, item.bytes);
                byKind[item.kind].push_back(&item);
            }
            if (next < items.size()) {
                return false;
            }
            bucketed = true;
            for (const Wrenbase::CleanupKind kind : Wrenbase::allCleanupKinds) {
                if (auto found = byKind.find(kind); found != byKind.end()) {
                    sorts.emplace_back(kind, SlicedSort(std::move(found->second)));
                }
            }
            byKind.clear();
            return sorts.empty();
        }
        if (sorts[sorting].second.step()) {
            groups.emplace_back(sorts[sorting].first, sorts[sorting].second.take());
            ++sorting;
        }
        return sorting == sorts.size();
    }
};

} // namespace

CandidatesPage::Snapshot CandidatesPage::makeSnapshot(const Candidates& items,
                                                      const std::set<std::string>& selectedIDs,
                                                      CleaningMode mode) {
    SnapshotSum sum;
    sum.snapshot.items = items;
    sum.add(selectedIDs, mode, items.size());
    return std::move(sum.snapshot);
}

CandidatesPage::Snapshot CandidatesPage::makeSnapshot(const Candidates& items,
                                                      const std::set<std::string>& selectedIDs,
                                                      const AppModel& model) {
    return makeSnapshot(items, selectedIDs, model.settings().cleaningMode());
}

CandidatesPage::Candidates CandidatesPage::Snapshot::selectedItems() const {
    Candidates copies;
    copies.reserve(selection.size());
    for (const auto* item : selection) {
        copies.push_back(*item);
    }
    return copies;
}

QString CandidatesPage::Snapshot::actionTitle() const {
    if (selection.empty()) {
        return tr("Move to Trash");
    }
    if (deletes) {
        return tr("Delete %1", "Button; placeholder is a byte size").arg(formatBytes(selectedBytes));
    }
    if (mixedDelete) {
        return tr("Remove %1 (%2 deleted for good)",
                  "Button when part of the selection skips the Trash; both placeholders are byte sizes")
            .arg(formatBytes(selectedBytes), formatBytes(deletedBytes));
    }
    return tr("Move %1 to Trash", "Button; placeholder is a byte size").arg(formatBytes(selectedBytes));
}

namespace {

ListPreparation prepared(const CandidatesPage::Candidates& items) {
    ListPreparation preparation;
    while (!preparation.step(items, items.size())) {
    }
    return preparation;
}

} // namespace

std::size_t CandidatesPage::groupsKey(const Candidates& items) {
    return prepared(items).key;
}

std::vector<CandidatesPage::Group> CandidatesPage::makeGroups(const Candidates& items) {
    return prepared(items).groups;
}

QString CandidatesPage::scanningText(AppSection section) {
    switch (section) {
    case AppSection::junk:
        return tr("Looking for system junk…");
    case AppSection::installers:
        return tr("Looking for installers…");
    case AppSection::developer:
        return tr("Looking for developer files…");
    case AppSection::leftovers:
        return tr("Looking for leftovers…");
    default:
        return tr("Looking…");
    }
}

QString CandidatesPage::barNote(AppSection section, const Snapshot& snapshot, CleaningMode mode) {
    if (section == AppSection::leftovers) {
        return tr("These belong to apps you removed. Check them: some apps keep settings you may want.");
    }
    // What lies in a folder a variable moved goes to the Trash in either mode: the note says so whenever
    // such an item is ticked beside one deleted at once, and never calls a selection of them deleted. Short
    // enough to show whole beside the longest button at the window's smallest size.
    if (snapshot.mixedDelete && snapshot.movedToTrash) {
        return mode == CleaningMode::full
                   ? tr("Full mode: everything is deleted right away, except in moved folders: that goes "
                        "to the Trash.")
                   : tr("Caches, logs and build files are deleted, except in moved folders; the rest goes to "
                        "the Trash.");
    }
    if (snapshot.mixedDelete) {
        // Named by kind: a temporary item rebuilds itself too, yet goes to the Trash.
        return tr("Caches, logs and build files are deleted right away; everything else goes to the Trash.");
    }
    if (mode == CleaningMode::full && (snapshot.selection.empty() || snapshot.deletes)) {
        return tr("Full mode: everything is deleted right away, without the Trash.");
    }
    if (snapshot.deletes) {
        return tr(
            "These rebuild on their own, so they are deleted right away and the space comes back at once.");
    }
    return tr("Everything goes to the Trash, so you can put it back.");
}

std::optional<QString> CandidatesPage::headline(bool hasScanned, bool isScanning, const Snapshot& snapshot) {
    if (hasScanned) {
        if (snapshot.items.empty()) {
            return tr("Nothing found", "Section headline when the scan found nothing");
        }
        return formatBytes(snapshot.totalBytes);
    }
    if (isScanning) {
        return tr("Measuring…");
    }
    return std::nullopt;
}

std::optional<QString> CandidatesPage::detail(const Snapshot& snapshot) {
    if (snapshot.items.empty()) {
        return std::nullopt;
    }
    const int count = static_cast<int>(snapshot.items.size());
    if (snapshot.selection.empty()) {
        return tr("%n items · nothing selected", "Plural variants by item count", count);
    }
    return tr("%n items · %1 selected", "Plural variants by item count; second placeholder is a byte size",
              count)
        .arg(formatBytes(snapshot.selectedBytes));
}

// ---- page ----

CandidatesPage::CandidatesPage(AppModel& model, AppSection section, QWidget* parent)
    : QWidget(parent), model_(model), section_(section), preparing_(new FrameSlices(this)),
      seeding_(new FrameSlices(this)), ticking_(new FrameSlices(this)), summing_(new FrameSlices(this)) {
    list_ = new CandidateListView;
    list_->setAccessibleName(title(section_));
    list_->listModel().setSelection(&model_.selection());
    const QColor color = hexColor(sectionHex(section_));
    list_->listModel().setColorer([color](const Wrenbase::CleanupCandidate&) { return color; });
    list_->listModel().setDissolve(5, sectionHex(section_));
    list_->setOnToggle([this](const std::string& id) { toggle(id); });
    list_->setOnToggleGroup([this](int group) {
        // While a new list is being grouped, the groups still point into the one that went.
        if (grouped_ && !preparing_->isRunning() && group >= 0 &&
            group < static_cast<int>(grouped_->second.size())) {
            toggleGroup(grouped_->second[static_cast<std::size_t>(group)]);
        }
    });
    list_->listModel().setDetailer([](const Wrenbase::CleanupCandidate& candidate) -> std::optional<QString> {
        if (candidate.refusal) {
            return standingRefusalText(*candidate.refusal);
        }
        if (candidate.movedBy) {
            return movedFolderText(*candidate.movedBy);
        }
        return std::nullopt;
    });
    list_->listModel().setLocker(
        [](const Wrenbase::CleanupCandidate& candidate) { return candidate.refusal.has_value(); });
    list_->listModel().setGroupTaker([](const Wrenbase::CleanupCandidate& candidate) {
        return Wrenbase::RemovalChoice::groupTickTakes(candidate);
    });
    list_->setOnKeep(
        [this](const Wrenbase::CleanupCandidate& candidate) { keepCandidateAction(model_, candidate); });
    body_ = new ListPageBody(list_);

    bar_ = new PageBar(QString(), hexColor(sectionHex(section_)));
    actionButton_ = new AccentButton(QString(), sectionHex(section_));
    connect(actionButton_, &QAbstractButton::clicked, this, [this] { removeSelection(snapshot_); });
    bar_->addButton(actionButton_);
    scaffold_ = new SectionScaffold(section_, std::nullopt, 0, std::nullopt, model_.isScanning(),
                                    static_cast<int>(model_.cleanTick()), body_, bar_);
    auto* layout = new QStackedLayout(this);
    layout->addWidget(scaffold_);

    connect(&model_, &AppModel::groupedChanged, this, [this] {
        listChanged_ = true;
        refresh();
    });
    for (auto signal :
         {&AppModel::selectionChanged, &AppModel::hasScannedChanged, &AppModel::isScanningChanged,
          &AppModel::isWorkingChanged, &AppModel::cleanTickChanged}) {
        connect(&model_, signal, this, &CandidatesPage::refresh);
    }
    connect(&model_.settings(), &AppSettings::cleaningModeChanged, this, &CandidatesPage::refresh);
    refresh();
}

CandidatesPage::Candidates CandidatesPage::items() const {
    return currentItems();
}

const CandidatesPage::Candidates& CandidatesPage::currentItems() const {
    static const Candidates none;
    auto found = model_.grouped().find(section_);
    return found == model_.grouped().end() ? none : found->second;
}

void CandidatesPage::refresh() {
    if (refreshing_) {
        // Seeding the selection comes back here; the running refresh reads the new state once more.
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    do {
        refreshAgain_ = false;
        // The model's own list, not a copy; read again after seeding, whose signals reach other observers.
        // Only a change of the list can change its key: a change of the ticks alone is not hashed again.
        if (!grouped_ || listChanged_) {
            listChanged_ = false;
            prepareList();
        }
        const Candidates& current = currentItems();
        // Grouping, seeding and ticking go a slice at a time: the sums follow once they end.
        if (!preparing_->isRunning() && !seeding_->isRunning() && !ticking_->isRunning()) {
            summarize();
        }

        scaffold_->setScanning(model_.isScanning());
        scaffold_->setBurst(static_cast<int>(model_.cleanTick()));
        bar_->setWorking(model_.isWorking());
        actionButton_->setEnabled(isSummed() && !snapshot_.selection.empty() && !model_.isWorking());

        const Content before = content_;
        content_ = Content::empty;
        if (!model_.hasScanned() && !model_.isScanning()) {
            content_ = Content::stopped;
        } else if (!model_.hasScanned()) {
            content_ = Content::scanning;
        } else if (!current.empty()) {
            content_ = Content::list;
        }
        body_->show(static_cast<int>(content_), stateView(content_));
        if (content_ == Content::empty && before == Content::list) {
            fadeIn(body_->stateView(), 0.35);
        }
        body_->setWorking(model_.isWorking());
    } while (refreshAgain_);
    refreshing_ = false;
}

CandidatesPage::~CandidatesPage() = default;

bool CandidatesPage::isSummed() const {
    return !preparing_->isRunning() && !seeding_->isRunning() && !ticking_->isRunning() &&
           !summing_->isRunning();
}

bool CandidatesPage::isSettling() const {
    return !isSummed() || list_->listModel().isCountingTicks();
}

void CandidatesPage::prepareList() {
    // The groups and the sums point into the list that went: nothing reads them until the new ones are in.
    ticking_->stop();
    summing_->stop();
    ++listGeneration_;
    auto preparation = std::make_shared<ListPreparation>();
    preparing_->start([this, preparation] { return preparation->step(currentItems(), stepItems); },
                      [this, preparation] {
                          takePrepared(preparation->key, std::move(preparation->groups));
                          refresh();
                      });
    if (preparing_->isRunning()) {
        snapshot_ = Snapshot{};
        actionButton_->setEnabled(false);
    }
}

void CandidatesPage::takePrepared(std::size_t key, std::vector<Group> groups) {
    if (!grouped_ || grouped_->first != key) {
        refreshList(key, std::move(groups));
        seedSelection();
        return;
    }
    // The same list, perhaps stored anew: the groups point into the one the model holds now.
    grouped_->second = std::move(groups);
    groupedFrom_ = currentItems().data();
    if (unlisted_) {
        QTimer::singleShot(0, this, [this, generation = listGeneration_] { listMore(generation); });
    }
}

void CandidatesPage::summarize() {
    auto sum = std::make_shared<SnapshotSum>();
    sum->snapshot.items = currentItems();
    // Until the new sums are in, the figures shown stay and the button waits: the last snapshot may point
    // into a list that went.
    summing_->start(
        [this, sum, mode = model_.settings().cleaningMode()] {
            return sum->add(model_.selection(), mode, stepItems);
        },
        [this, sum] {
            snapshot_ = std::move(sum->snapshot);
            showSnapshot();
        });
    if (summing_->isRunning()) {
        snapshot_ = Snapshot{};
        actionButton_->setEnabled(false);
    }
}

void CandidatesPage::showSnapshot() {
    list_->selectionUpdated();
    scaffold_->setHeadline(headline(model_.hasScanned(), model_.isScanning(), snapshot_),
                           static_cast<double>(snapshot_.totalBytes));
    scaffold_->setDetail(detail(snapshot_));
    bar_->setNote(barNote(section_, snapshot_, model_.settings().cleaningMode()));
    actionButton_->setText(snapshot_.actionTitle());
    actionButton_->setEnabled(isSummed() && !snapshot_.selection.empty() && !model_.isWorking());
}

void CandidatesPage::refreshList(std::size_t key, std::vector<Group> made) {
    grouped_.emplace(key, std::move(made));
    groupedFrom_ = currentItems().data();
    // A list the user has not seen yet (or not whole) comes in without motion: its first rows at once, the
    // rest in slices over the next turns, so that a long list never holds the main thread.
    const bool fresh = list_->listModel().rowCount() == 0 || unlisted_.has_value();
    ++listGeneration_;
    unlisted_.reset();
    std::vector<CandidateListGroup> groups;
    for (std::size_t g = 0; g < grouped_->second.size(); ++g) {
        const Members& members = grouped_->second[g].second;
        CandidateListGroup group;
        group.title = title(grouped_->second[g].first);
        for (const auto* member : members) {
            group.bytes += member->refusal ? 0 : member->bytes;
        }
        // Each group's bars are scaled to its largest item, which comes first.
        group.maxBytes = members.empty() ? 0 : members.front()->bytes;
        const std::size_t shown = fresh ? std::min(members.size(), listSlice) : members.size();
        group.items = copies(members, 0, shown);
        // Room for the rows still to come, so that adding a slice never moves the ones already listed.
        group.items.reserve(members.size());
        if (shown < members.size() && !unlisted_) {
            unlisted_ = std::pair{g, shown};
        }
        groups.push_back(std::move(group));
    }
    // Rows and headers that leave break up into cells of the section colour as the list closes up.
    list_->setGroups(std::move(groups), fresh ? std::nullopt : std::optional(Timing::easeIn(0.7)));
    if (unlisted_) {
        QTimer::singleShot(0, this, [this, generation = listGeneration_] { listMore(generation); });
    }
}

void CandidatesPage::listMore(std::uint64_t generation) {
    if (generation != listGeneration_ || !unlisted_ || !grouped_) {
        return;
    }
    auto [g, next] = *unlisted_;
    const Members& members = grouped_->second[g].second;
    const std::size_t end = std::min(members.size(), next + listSlice);
    list_->listModel().appendItems(static_cast<int>(g), copies(members, next, end));
    unlisted_.reset();
    if (end < members.size()) {
        unlisted_ = std::pair{g, end};
    } else {
        // The next group that still has rows to come.
        for (std::size_t after = g + 1; after < grouped_->second.size(); ++after) {
            if (list_->listModel().groups()[after].items.size() < grouped_->second[after].second.size()) {
                unlisted_ = std::pair{after, list_->listModel().groups()[after].items.size()};
                break;
            }
        }
    }
    if (unlisted_) {
        QTimer::singleShot(0, this, [this, generation] { listMore(generation); });
    }
}

QWidget* CandidatesPage::contentView() const {
    return body_->stateView();
}

std::function<QWidget*()> CandidatesPage::stateView(Content content) {
    switch (content) {
    case Content::stopped:
        return [this] {
            return new ScanStoppedState(section_, model_.isWorking(), [this] { model_.startScan(); });
        };
    case Content::scanning:
        return [this] {
            return new SectionEmptyState(std::string(icon(section_)), sectionHex(section_),
                                         scanningText(section_), true);
        };
    case Content::empty:
        return [] {
            return new SectionEmptyState("checkmark.seal.fill", 0x5BDB75, tr("Nothing to clear here."),
                                         false);
        };
    case Content::list:
        break;
    }
    return {};
}

void CandidatesPage::seedSelection() {
    // Indexes, not pointers: the list is read again at each step, and a new list seeds anew.
    model_.reserveSeeding(currentItems().size());
    seeding_->start(
        [this, next = std::size_t{0}]() mutable {
            const std::span<const Wrenbase::CleanupCandidate> items = currentItems();
            const std::size_t end = std::min(items.size(), next + stepItems);
            if (next < end) {
                model_.seedSelection(items.subspan(next, end - next));
            }
            next = end;
            return next >= items.size();
        },
        [this] { refresh(); });
}

void CandidatesPage::toggle(const std::string& id) {
    toggleSelection(model_, id);
}

void CandidatesPage::toggleSelection(AppModel& model, const std::string& id) {
    model.setTicked(std::span(&id, 1), !model.selection().contains(id));
}

void CandidatesPage::toggleGroup(const Group& group) {
    // Two passes over the group, a slice of it per step: whether all of it is ticked, then the ticks. The
    // members point into the model's list; a new list stops the work (refresh).
    struct Toggle {
        Members members;
        std::size_t next = 0;
        bool deciding = true;
        bool anyTickable = false;
        bool anyTicked = false;
        bool allOn = true;
    };
    auto toggle = std::make_shared<Toggle>();
    toggle->members = group.second;
    // Items that will always be refused cannot be ticked; what a moved folder holds is ticked only one by
    // one, never with its whole group.
    // The box is on, and a click unticks the whole group, when every item it ticks is ticked; in a group
    // whose items are all ticked one by one, when any is.
    auto byGroup = [](const auto* c) { return Wrenbase::RemovalChoice::groupTickTakes(*c); };
    ticking_->start(
        [this, toggle, byGroup] {
            Toggle& t = *toggle;
            const std::size_t end = std::min(t.members.size(), t.next + stepItems);
            if (t.deciding) {
                for (; t.next < end; ++t.next) {
                    const auto* candidate = t.members[t.next];
                    const bool ticked = model_.selection().contains(candidate->id);
                    t.anyTicked = t.anyTicked || ticked;
                    if (byGroup(candidate)) {
                        t.anyTickable = true;
                        t.allOn = t.allOn && ticked;
                    }
                }
                if (t.next == t.members.size()) {
                    t.deciding = false;
                    t.allOn = t.anyTickable ? t.allOn : t.anyTicked;
                    t.next = 0;
                }
                return false;
            }
            std::vector<std::string> ids;
            ids.reserve(end - t.next);
            for (; t.next < end; ++t.next) {
                const auto* candidate = t.members[t.next];
                if (t.allOn || byGroup(candidate)) {
                    ids.push_back(candidate->id);
                }
            }
            model_.setTicked(ids, !t.allOn);
            return t.next == t.members.size();
        },
        [this] { refresh(); });
}

void CandidatesPage::removeSelection(const Snapshot& snapshot) {
    // The model owns the task; the page has nothing to do with the outcome.
    (void)removeSelectionAction(model_, snapshot.selectedItems());
}

bool CandidatesPage::focusAfterAction() {
    if (list_ == nullptr || !list_->isVisibleTo(this) || list_->model() == nullptr ||
        list_->model()->rowCount() == 0) {
        return false;
    }
    list_->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace Spacewren
