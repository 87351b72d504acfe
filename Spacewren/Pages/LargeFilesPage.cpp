/*
 * Shows the large-files section: a sortable list of candidates, a headline with their total size,
 * and a bar that removes the selection. The constructor builds the widgets once and connects the
 * model's signals to refresh(), which reads the model again and pushes the result into them.
 * Colours and sorted rows are cached under a hash of the list's ids, so a selection change does
 * not classify or sort again. User actions go to the model or change the order; the snapshot from
 * the last refresh is what the bar shows and what removal acts on.
 */
#include "Spacewren/Pages/LargeFilesPage.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Model/RemovalReasonText.h"

#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/ScanStoppedState.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/IdsHash.h"
#include "Spacewren/Pages/KeepCandidateAction.h"
#include "Spacewren/Pages/ListPageBody.h"
#include "Spacewren/Pages/RemoveSelectionAction.h"

#include "Wrenbase/Scan/CategoryClassifier.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

namespace {

// Covers the ids and their order, nothing else of a candidate. The explicit return type hands out
// a reference, so no id is copied for hashing.
std::uint64_t listKey(const LargeFilesPage::Candidates& candidates) {
    return idsHash(candidates,
                   [](const Wrenbase::CleanupCandidate& c) -> const std::string& { return c.id; });
}

} // namespace

QString LargeFilesPage::title(Order order) {
    switch (order) {
    case Order::size:
        return tr("Size", "Sort order chip: by file size");
    case Order::lastUsed:
        return tr("Last opened", "Sort order chip: by last-opened date");
    }
    return {};
}

// Sorts a copy and leaves the model's list alone. The key and order are stored with the result so
// refresh() can tell whether it still fits. Stable sorting keeps the model's order among equals:
// sizes 5, 9, 5 become 9 and then the two fives as they came.
LargeFilesPage::Ordered LargeFilesPage::orderedFiles(const Candidates& candidates, std::uint64_t key,
                                                     Order order) {
    Ordered result{key, order, candidates, 0};
    if (order == Order::size) {
        std::stable_sort(result.files.begin(), result.files.end(),
                         [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
    } else {
        // Never opened counts as the most distant past.
        std::stable_sort(result.files.begin(), result.files.end(), [](const auto& a, const auto& b) {
            // Files never opened come first, then the longest unopened: May, none, January becomes
            // none, January, May. Two files without a date compare false both ways, that is as
            // equal, which the sort requires.
            if (!a.lastUsed || !b.lastUsed) {
                return !a.lastUsed && b.lastUsed;
            }
            return *a.lastUsed < *b.lastUsed;
        });
    }
    // Taken from the whole list, so it is the same in either order; it stays 0 for an empty list.
    for (const auto& file : candidates) {
        result.maxBytes = std::max(result.maxBytes, file.bytes);
    }
    return result;
}

const Wrenbase::CategoryClassifier& LargeFilesPage::classifier() {
    // Built on the first call and kept for the life of the program, so the home folder is looked
    // up only once.
    static const Wrenbase::CategoryClassifier shared(Wrenbase::RealHome::url());
    return shared;
}

std::map<std::string, std::uint32_t> LargeFilesPage::categoryTints(const Candidates& candidates) {
    return categoryTints(candidates, classifier());
}

// Classifies each file by its location, which is why refresh() caches the result. Keyed by id, the
// colours stay right when the rows are sorted anew. A file without a category gets the fallback
// colour.
std::map<std::string, std::uint32_t>
LargeFilesPage::categoryTints(const Candidates& candidates, const Wrenbase::CategoryClassifier& classifier) {
    std::map<std::string, std::uint32_t> tints;
    for (const auto& candidate : candidates) {
        const auto category = classifier.classify(candidate.url);
        // The first colour of an id stays.
        tints.emplace(candidate.id, category ? categoryHex(*category) : fallbackHex);
    }
    return tints;
}

std::optional<QString> LargeFilesPage::headline(bool hasScanned, bool isScanning,
                                                const CandidatesPage::Snapshot& snapshot) {
    // A finished scan wins over a running one: during a rescan the last total stays, and
    // "Measuring…" appears only before the first result.
    if (hasScanned) {
        return formatBytes(snapshot.totalBytes);
    }
    if (isScanning) {
        return tr("Measuring…");
    }
    return std::nullopt;
}

std::optional<QString> LargeFilesPage::detail(const CandidatesPage::Snapshot& snapshot) {
    // An empty list gets no detail line, rather than "0 files".
    if (snapshot.items.empty()) {
        return std::nullopt;
    }
    const int count = static_cast<int>(snapshot.items.size());
    if (snapshot.selection.empty()) {
        return tr("%n files · nothing selected", "Plural variants by file count", count);
    }
    // tr() fills in %n from the count and leaves %1 for arg(), which inserts the selected size.
    return tr("%n files · %1 selected", "Plural variants by file count; second placeholder is a byte size",
              count)
        .arg(formatBytes(snapshot.selectedBytes));
}

LargeFilesPage::LargeFilesPage(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* listPane = new QWidget;
    auto* column = new QVBoxLayout(listPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* orderRow = new QHBoxLayout;
    orderRow->setContentsMargins(28, 12, 28, 4);
    orderRow->setSpacing(6);
    orderRow->addWidget(styledLabel(tr("Sort by"), systemFont(12), Theme::textTertiary()));
    for (const Order order : allOrders) {
        auto* chip = new ChipButton(title(order), order == order_);
        connect(chip, &QAbstractButton::clicked, this, [this, order] { setOrder(order); });
        // Stored at the enum's own value, so the array must have room for each value in allOrders.
        chips_[static_cast<std::size_t>(order)] = chip;
        orderRow->addWidget(chip);
    }
    orderRow->addStretch(1);
    column->addLayout(orderRow);

    list_ = new CandidateListView;
    list_->setAccessibleName(Spacewren::title(AppSection::largeFiles));
    list_->listModel().setSelection(&model_.selection());
    // Looks into tints_ each time it is asked, so refresh() can replace that cache without setting
    // the colorer again. Before the first refresh, or for an unknown id, it answers with the
    // fallback colour.
    list_->listModel().setColorer([this](const Wrenbase::CleanupCandidate& candidate) {
        if (tints_) {
            auto found = tints_->hex.find(candidate.id);
            if (found != tints_->hex.end()) {
                return hexColor(found->second);
            }
        }
        return hexColor(fallbackHex);
    });
    // A leaving row breaks up into cells of its own colour.
    list_->listModel().setDissolve(5, std::nullopt);
    // A refusal takes the place of the last-opened text. The locker below tests the same field, so
    // a locked row also says why.
    list_->listModel().setDetailer([](const Wrenbase::CleanupCandidate& candidate) -> std::optional<QString> {
        if (candidate.refusal) {
            return standingRefusalText(*candidate.refusal);
        }
        return lastUsedText(candidate.lastUsed);
    });
    list_->listModel().setLocker(
        [](const Wrenbase::CleanupCandidate& candidate) { return candidate.refusal.has_value(); });
    list_->setOnToggle([this](const std::string& id) { toggle(id); });
    list_->setOnKeep(
        [this](const Wrenbase::CleanupCandidate& candidate) { keepCandidateAction(model_, candidate); });
    column->addWidget(list_, 1);
    body_ = new ListPageBody(listPane);

    bar_ = new PageBar(QString(), hexColor(fallbackHex));
    actionButton_ = new AccentButton(QString(), fallbackHex);
    connect(actionButton_, &QAbstractButton::clicked, this, [this] { removeSelected(); });
    bar_->addButton(actionButton_);
    bar_->setNote(tr("Check each file before you remove it. These are your files, not caches."));
    scaffold_ = new SectionScaffold(AppSection::largeFiles, std::nullopt, 0, std::nullopt,
                                    model_.isScanning(), static_cast<int>(model_.cleanTick()), body_, bar_);
    auto* layout = new QStackedLayout(this);
    layout->addWidget(scaffold_);

    // One slot serves all these signals, so refresh() must be cheap when little has changed and
    // correct whichever of them fired.
    for (auto signal :
         {&AppModel::groupedChanged, &AppModel::selectionChanged, &AppModel::hasScannedChanged,
          &AppModel::isScanningChanged, &AppModel::isWorkingChanged, &AppModel::cleanTickChanged}) {
        connect(&model_, signal, this, &LargeFilesPage::refresh);
    }
    connect(&model_.settings(), &AppSettings::cleaningModeChanged, this, &LargeFilesPage::refresh);
    // The signals report later changes only, so the first fill is made here, after the list, body,
    // bar and scaffold that it uses exist.
    refresh();
}

// Refers into the model's map, or to a shared empty list when the section has no entry. Don't keep
// the reference past a change of the grouped candidates.
const LargeFilesPage::Candidates& LargeFilesPage::candidates() const {
    static const Candidates none;
    auto found = model_.grouped().find(AppSection::largeFiles);
    return found == model_.grouped().end() ? none : found->second;
}

void LargeFilesPage::refresh() {
    // The model's own list, which the snapshot refers to.
    const Candidates& current = candidates();
    const std::uint64_t key = listKey(current);
    // The two caches, each refreshed only when what it was made from changed.
    if (!tints_ || tints_->key != key) {
        // Renewed before setGroups() below, so the colorer already knows the ids of a changed list
        // when its rows arrive.
        tints_ = Tints{key, categoryTints(current)};
    }
    if (!ordered_ || ordered_->key != key || ordered_->order != order_) {
        // A new order alone glides the rows to their places; a changed list plays its dissolves.
        const Timing motion =
            ordered_ && ordered_->key == key ? Timing::spring(0.5, 0.85, 400) : Timing::easeIn(0.7);
        ordered_ = orderedFiles(current, key, order_);
        CandidateListGroup group;
        group.items = ordered_->files;
        group.maxBytes = ordered_->maxBytes;
        std::vector<CandidateListGroup> groups;
        // An empty list is passed as no groups at all, not as one group without rows.
        if (!group.items.empty()) {
            groups.push_back(std::move(group));
        }
        list_->setGroups(std::move(groups), motion);
    }
    // Made on every refresh, outside the caches, because the selection can change while the list's
    // key stays the same.
    snapshot_ = CandidatesPage::makeSnapshot(current, model_.selection(), model_);
    list_->selectionUpdated();
    for (const Order order : allOrders) {
        orderChip(order)->setOn(order == order_);
    }

    scaffold_->setHeadline(headline(model_.hasScanned(), model_.isScanning(), snapshot_),
                           static_cast<double>(snapshot_.totalBytes));
    scaffold_->setDetail(detail(snapshot_));
    scaffold_->setScanning(model_.isScanning());
    scaffold_->setBurst(static_cast<int>(model_.cleanTick()));
    bar_->setWorking(model_.isWorking());
    actionButton_->setText(snapshot_.actionTitle());
    // Needs a selection and an idle model, so a second removal can't be started from here while
    // one is running.
    actionButton_->setEnabled(!snapshot_.selection.empty() && !model_.isWorking());

    // The list stays up during a rescan, since both other scan states require that no scan has
    // finished. Not scanned and idle gives stopped, not scanned but scanning gives scanning, and
    // scanned with no files gives empty.
    content_ = Content::list;
    if (!model_.hasScanned() && !model_.isScanning()) {
        content_ = Content::stopped;
    } else if (!model_.hasScanned()) {
        content_ = Content::scanning;
    } else if (current.empty()) {
        content_ = Content::empty;
    }
    body_->show(static_cast<int>(content_), stateView(content_));
    body_->setWorking(model_.isWorking());
}

QWidget* LargeFilesPage::contentView() const {
    return body_->stateView();
}

// Returns a maker rather than a widget, leaving it to the body when a state view is built. The
// list state has none and returns an empty function, so callers must test it before calling.
std::function<QWidget*()> LargeFilesPage::stateView(Content content) {
    switch (content) {
    case Content::stopped:
        return [this] {
            return new ScanStoppedState(AppSection::largeFiles, model_.isWorking(),
                                        [this] { model_.startScan(); });
        };
    case Content::scanning:
        return [] {
            return new SectionEmptyState("doc.text.magnifyingglass", 0x9B6BF2, tr("Looking for large files…"),
                                         true);
        };
    case Content::empty:
        return [] {
            return new SectionEmptyState("checkmark.seal.fill", 0x5BDB75,
                                         tr("No large files you've forgotten about."), false);
        };
    case Content::list:
        break;
    }
    return {};
}

void LargeFilesPage::toggle(const std::string& id) {
    // No refresh() here: the page learns of a new selection through the model's selectionChanged
    // signal.
    CandidatesPage::toggleSelection(model_, id);
}

void LargeFilesPage::setOrder(Order order) {
    // Choosing the current order again does nothing. A real change leaves the key alone, so
    // refresh() keeps the colours and only sorts again.
    if (order == order_) {
        return;
    }
    order_ = order;
    refresh();
}

// Uses the snapshot of the last refresh, the same one that gave the button its title, so what is
// removed matches what the bar announced.
void LargeFilesPage::removeSelected() {
    (void)removeSelectionAction(model_, snapshot_.selectedItems());
}

} // namespace Spacewren
