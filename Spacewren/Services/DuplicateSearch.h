#pragma once

#include "Wrenbase/Rules/DuplicateGroup.h"

#include <QFuture>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Spacewren {

class CandidateRemoving;
class DiskEngine;

using DuplicateGroups = std::vector<Wrenbase::DuplicateGroup>;
using OptionalDuplicateGroups = std::optional<DuplicateGroups>;
using DuplicateSelection = std::set<std::string>;

// Runs the engine's duplicate search on request, keeps its groups and the copies chosen for removal, and
// moves the chosen copies to the Trash through the app model. Lives on the main thread.
class DuplicateSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(Spacewren::OptionalDuplicateGroups groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(bool isSearching READ isSearching WRITE setSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(
        Spacewren::DuplicateSelection selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool hasTask READ hasTask NOTIFY taskChanged)

  public:
    // Groups whose copies are chosen for removal by default, from the first.
    static constexpr std::size_t preselectedGroups = 200;

    explicit DuplicateSearch(QObject* parent = nullptr);
    ~DuplicateSearch() override;

    const OptionalDuplicateGroups& groups() const { return groups_; }
    void setGroups(OptionalDuplicateGroups groups);
    bool isSearching() const { return isSearching_; }
    void setSearching(bool searching);
    const DuplicateSelection& selection() const { return selection_; }
    void setSelection(DuplicateSelection selection);
    // The last search started, kept after it finished; absent before the first and after cancel().
    std::optional<QFuture<DuplicateGroups>> task() const;
    bool hasTask() const { return task_ != nullptr; }

    // Starts a search, cancelling a running one; the earlier groups and selection stay until it finishes.
    void start(DiskEngine& engine);
    // Stops the running search; groups and selection stay.
    void cancel();
    // Selects or deselects a copy of `groupFiles`; one copy of each group always stays unselected.
    void toggleCopy(const Wrenbase::DuplicateFile& file,
                    const std::vector<Wrenbase::DuplicateFile>& groupFiles);
    void deselectCopy(const std::filesystem::path& url);
    // Bytes the selected copies would free.
    std::int64_t selectedBytes() const;
    // Bytes freed by keeping only the first copy of every group.
    std::int64_t reclaimableBytes() const;
    // Moves the selected copies to the Trash through the model, then takes what went out of the groups and
    // the selection. When nothing can be removed (every kept copy changed) it searches again instead.
    QFuture<void> trashSelectedCopies(CandidateRemoving& model);

  signals:
    void groupsChanged();
    void isSearchingChanged();
    void selectionChanged();
    void taskChanged();

  private:
    struct Task;

    void finished(const std::shared_ptr<Task>& task);
    void applyRemoval(const std::vector<Wrenbase::CleanupCandidate>& candidates,
                      const std::set<std::string>& ids);

    OptionalDuplicateGroups groups_;
    bool isSearching_ = false;
    DuplicateSelection selection_;
    std::shared_ptr<Task> task_;
};

} // namespace Spacewren
