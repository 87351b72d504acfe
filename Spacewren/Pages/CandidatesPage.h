#pragma once

#include "Spacewren/Design/ActionFocus.h"

#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/CleaningMode.h"

#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/CleanupKind.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Spacewren {

class AppModel;
class CandidateListView;
class FrameSlices;
class ListPageBody;
class SectionScaffold;
class AccentButton;
class PageBar;

// The page of a cleaning section (system junk, installers, developer files, leftovers): the section's
// candidates grouped by kind and sorted by size, ticked one by one or a group at a time, and removed through
// the model. The ticks are the model's, shared with the other candidate pages and the large-files page.
class CandidatesPage : public QWidget, public ActionFocus {
    Q_OBJECT

  public:
    using Candidates = std::vector<Wrenbase::CleanupCandidate>;
    // A group's members point into the list it was made from: thousands of candidates are not copied to be
    // grouped. The page rebuilds its groups whenever the model's list changes.
    using Members = std::vector<const Wrenbase::CleanupCandidate*>;
    using Group = std::pair<Wrenbase::CleanupKind, Members>;

    // A candidate list and its ticks, summed up.
    struct Snapshot {
        // The list it was made from, not a copy: valid while that list is.
        std::span<const Wrenbase::CleanupCandidate> items;
        Members selection; // the ticked items, in items order, pointing into `items`
        std::int64_t selectedBytes = 0;
        std::int64_t totalBytes = 0;
        std::int64_t deletedBytes = 0; // ticked and deleted at once rather than moved to the Trash
        bool deletes = false;          // something is ticked and all of it is deleted at once
        bool mixedDelete = false;      // some, not all, of the ticked items are deleted at once
        // Something ticked lies in a folder a variable moved: it goes to the Trash in every mode.
        bool movedToTrash = false;

        // The main button's title.
        QString actionTitle() const;
        // Copies of the ticked items, for a removal that outlives the list.
        Candidates selectedItems() const;
    };

    // What the content shows.
    enum class Content { stopped, scanning, list, empty };

    CandidatesPage(AppModel& model, AppSection section, QWidget* parent = nullptr);
    ~CandidatesPage() override;

    static Snapshot makeSnapshot(const Candidates& items, const std::set<std::string>& selectedIDs,
                                 CleaningMode mode);
    static Snapshot makeSnapshot(const Candidates& items, const std::set<std::string>& selectedIDs,
                                 const AppModel& model);
    // A key of a candidate list: its ids and sizes in order.
    static std::size_t groupsKey(const Candidates& items);
    // The items by kind, kinds in declaration order, each group largest first (stable); the groups point into
    // `items`.
    static std::vector<Group> makeGroups(const Candidates& items);
    static QString scanningText(AppSection section);
    static QString barNote(AppSection section, const Snapshot& snapshot, CleaningMode mode);
    static std::optional<QString> headline(bool hasScanned, bool isScanning, const Snapshot& snapshot);
    static std::optional<QString> detail(const Snapshot& snapshot);

    // The section's candidates now.
    Candidates items() const;
    // Ticks the preselected candidates whose ids reach a page for the first time; a long list in slices.
    void seedSelection();
    void toggle(const std::string& id);
    // Flips one id in the model's shared selection.
    static void toggleSelection(AppModel& model, const std::string& id);
    // Ticks the whole group, or unticks it when all of it is ticked; a long group in slices.
    void toggleGroup(const Group& group);
    // Whether the page is still at work on its list over the next turns (seeding, ticking a group, summing,
    // counting the ticks of the rows).
    bool isSettling() const;
    // Removes the snapshot's ticked candidates through the model.
    void removeSelection(const Snapshot& snapshot);

    AppSection section() const { return section_; }
    Content content() const { return content_; }
    const std::optional<std::pair<std::size_t, std::vector<Group>>>& grouped() const { return grouped_; }
    // The list and its ticks as the page shows them.
    const Snapshot& snapshot() const { return snapshot_; }
    SectionScaffold* scaffold() const { return scaffold_; }
    CandidateListView* list() const { return list_; }
    PageBar* bar() const { return bar_; }
    AccentButton* actionButton() const { return actionButton_; }
    // The state view shown in place of the list; null while the list shows.
    QWidget* contentView() const;
    // After a removal: the list, on the row that took the removed ones' place.
    bool focusAfterAction() override;

  private:
    // The section's candidates as the model holds them; valid until the model's candidates change.
    const Candidates& currentItems() const;
    void refresh();
    // Makes the key and the groups of the model's list anew, a long list in slices, then takes them in.
    void prepareList();
    void takePrepared(std::size_t key, std::vector<Group> groups);
    void refreshList(std::size_t key, std::vector<Group> made);
    // Adds the next slice of the rows still to come, then asks for another turn while some remain.
    void listMore(std::uint64_t generation);
    // Sums the list and its ticks up, a long list in slices, then shows the figures.
    void summarize();
    void showSnapshot();
    // Whether the snapshot is summed up from the list and ticks as they are now.
    bool isSummed() const;
    // What builds the view of a state shown in place of the list; empty for the list.
    std::function<QWidget*()> stateView(Content content);

    AppModel& model_;
    AppSection section_;
    std::optional<std::pair<std::size_t, std::vector<Group>>> grouped_;
    // The model's list the groups point into.
    const Wrenbase::CleanupCandidate* groupedFrom_ = nullptr;
    Snapshot snapshot_;
    Content content_ = Content::stopped;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    // The model's list changed since the groups were made.
    bool listChanged_ = true;
    // Work on a long list, a slice per turn: each of these ends in a refresh.
    FrameSlices* preparing_ = nullptr;
    FrameSlices* seeding_ = nullptr;
    FrameSlices* ticking_ = nullptr;
    FrameSlices* summing_ = nullptr;
    // Items one step of that work takes before it looks at the time.
    static constexpr std::size_t stepItems = 256;
    // Rows a fresh list shows at once, and how many each later turn adds.
    static constexpr std::size_t listSlice = 1'000;
    // The first group whose rows are not all listed yet, and how many of them are; none once all are.
    std::optional<std::pair<std::size_t, std::size_t>> unlisted_;
    std::uint64_t listGeneration_ = 0;

    SectionScaffold* scaffold_ = nullptr;
    ListPageBody* body_ = nullptr;
    CandidateListView* list_ = nullptr;
    PageBar* bar_ = nullptr;
    AccentButton* actionButton_ = nullptr;
};

} // namespace Spacewren
