#include "Spacewren/Pages/CandidatesPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/FadeIn.h"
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

} // namespace

CandidatesPage::Snapshot CandidatesPage::makeSnapshot(const Candidates& items,
                                                      const std::set<std::string>& selectedIDs,
                                                      CleaningMode mode) {
    Snapshot snapshot;
    snapshot.items = items;
    std::size_t deletedCount = 0;
    for (const auto& item : items) {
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
    return snapshot;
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

std::size_t CandidatesPage::groupsKey(const Candidates& items) {
    std::size_t seed = 0;
    for (const auto& item : items) {
        Wrenbase::hashValue(seed, item.id);
        Wrenbase::hashValue(seed, item.bytes);
    }
    return seed;
}

std::vector<CandidatesPage::Group> CandidatesPage::makeGroups(const Candidates& items) {
    std::map<Wrenbase::CleanupKind, Members> byKind;
    for (const auto& item : items) {
        byKind[item.kind].push_back(&item);
    }
    std::vector<Group> groups;
    for (const Wrenbase::CleanupKind kind : Wrenbase::allCleanupKinds) {
        auto found = byKind.find(kind);
        if (found == byKind.end()) {
            continue;
        }
        Members& members = found->second;
        std::stable_sort(members.begin(), members.end(),
                         [](const auto* a, const auto* b) { return a->bytes > b->bytes; });
        groups.emplace_back(kind, std::move(members));
    }
    return groups;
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
    // such an item is ticked beside one deleted at once, and never calls a selection of them deleted.
    if (snapshot.mixedDelete && snapshot.movedToTrash) {
        return mode == CleaningMode::full
                   ? tr("Full mode: everything is deleted right away, except what lies in a folder a "
                        "variable "
                        "moved: that goes to the Trash.")
                   : tr("Caches, logs and build files are deleted right away, unless they lie in a folder a "
                        "variable moved; everything else goes to the Trash.");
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
    : QWidget(parent), model_(model), section_(section) {
    list_ = new CandidateListView;
    list_->setAccessibleName(title(section_));
    list_->listModel().setSelection(&model_.selection());
    const QColor color = hexColor(sectionHex(section_));
    list_->listModel().setColorer([color](const Wrenbase::CleanupCandidate&) { return color; });
    list_->listModel().setDissolve(5, sectionHex(section_));
    list_->setOnToggle([this](const std::string& id) { toggle(id); });
    list_->setOnToggleGroup([this](int group) {
        if (grouped_ && group >= 0 && group < static_cast<int>(grouped_->second.size())) {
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

    for (auto signal :
         {&AppModel::groupedChanged, &AppModel::selectionChanged, &AppModel::hasScannedChanged,
          &AppModel::isScanningChanged, &AppModel::isWorkingChanged, &AppModel::cleanTickChanged}) {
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
        const std::size_t key = groupsKey(currentItems());
        if (!grouped_ || grouped_->first != key) {
            refreshList(key, currentItems());
            seedSelection();
        } else if (groupedFrom_ != currentItems().data()) {
            // The same list stored anew: the groups point into the new one.
            grouped_->second = makeGroups(currentItems());
            groupedFrom_ = currentItems().data();
        }
        const Candidates& current = currentItems();
        snapshot_ = makeSnapshot(current, model_.selection(), model_);
        list_->selectionUpdated();

        scaffold_->setHeadline(headline(model_.hasScanned(), model_.isScanning(), snapshot_),
                               static_cast<double>(snapshot_.totalBytes));
        scaffold_->setDetail(detail(snapshot_));
        scaffold_->setScanning(model_.isScanning());
        scaffold_->setBurst(static_cast<int>(model_.cleanTick()));

        bar_->setNote(barNote(section_, snapshot_, model_.settings().cleaningMode()));
        bar_->setWorking(model_.isWorking());
        actionButton_->setText(snapshot_.actionTitle());
        actionButton_->setEnabled(!snapshot_.selection.empty() && !model_.isWorking());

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

void CandidatesPage::refreshList(std::size_t key, const Candidates& items) {
    grouped_.emplace(key, makeGroups(items));
    groupedFrom_ = items.data();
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
    model_.seedSelection(currentItems());
}

void CandidatesPage::toggle(const std::string& id) {
    toggleSelection(model_, id);
}

void CandidatesPage::toggleSelection(AppModel& model, const std::string& id) {
    IdentifierSet selection = model.selection();
    if (selection.erase(id) == 0) {
        selection.insert(id);
    }
    model.setSelection(std::move(selection));
}

void CandidatesPage::toggleGroup(const Group& group) {
    IdentifierSet selection = model_.selection();
    // Items that will always be refused cannot be ticked; what a moved folder holds is ticked only one by
    // one, never with its whole group.
    // The box is on, and a click unticks the whole group, when every item it ticks is ticked; in a group
    // whose items are all ticked one by one, when any is.
    auto byGroup = [](const auto* c) { return Wrenbase::RemovalChoice::groupTickTakes(*c); };
    auto ticked = [&](const auto* c) { return selection.contains(c->id); };
    const bool allOn = std::any_of(group.second.begin(), group.second.end(), byGroup)
                           ? std::all_of(group.second.begin(), group.second.end(),
                                         [&](const auto* c) { return !byGroup(c) || ticked(c); })
                           : std::any_of(group.second.begin(), group.second.end(), ticked);
    for (const auto* candidate : group.second) {
        if (allOn) {
            selection.erase(candidate->id);
        } else if (byGroup(candidate)) {
            selection.insert(candidate->id);
        }
    }
    model_.setSelection(std::move(selection));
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
