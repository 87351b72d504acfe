#pragma once

#include "Spacewren/Pages/CandidatesPage.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {
struct CategoryClassifier;
}

namespace Spacewren {

class AppModel;
class CandidateListView;
class ChipButton;
class ListPageBody;
class SectionScaffold;
class AccentButton;
class PageBar;

// The large files of the last scan: the user's own big, long-unused files, sorted by size or by last use,
// ticked one by one (nothing is ticked for the user) and removed through the model. Rows are coloured by the
// category of the folder they lie in.
class LargeFilesPage : public QWidget {
    Q_OBJECT

  public:
    using Candidates = std::vector<Wrenbase::CleanupCandidate>;

    enum class Order { size, lastUsed };
    static constexpr std::array<Order, 2> allOrders = {Order::size, Order::lastUsed};
    static QString title(Order order);

    struct Tints {
        std::uint64_t key = 0;
        std::map<std::string, std::uint32_t> hex;
    };
    struct Ordered {
        std::uint64_t key = 0;
        Order order = Order::size;
        Candidates files;
        std::int64_t maxBytes = 0;
    };

    enum class Content { stopped, scanning, empty, list };

    static constexpr std::uint32_t fallbackHex = 0x9B6BF2;

    explicit LargeFilesPage(AppModel& model, QWidget* parent = nullptr);

    // The files sorted by `order` (stable) and the largest size among them.
    static Ordered orderedFiles(const Candidates& candidates, std::uint64_t key, Order order);
    // Each candidate's row colour: the colour of the category its path lies in, else the page accent.
    static std::map<std::string, std::uint32_t> categoryTints(const Candidates& candidates);
    static std::map<std::string, std::uint32_t> categoryTints(const Candidates& candidates,
                                                              const Wrenbase::CategoryClassifier& classifier);
    // The one classifier for row colours, over the real home folder.
    static const Wrenbase::CategoryClassifier& classifier();
    static std::optional<QString> headline(bool hasScanned, bool isScanning,
                                           const CandidatesPage::Snapshot& snapshot);
    static std::optional<QString> detail(const CandidatesPage::Snapshot& snapshot);

    const Candidates& candidates() const;
    void toggle(const std::string& id);
    void setOrder(Order order);
    void removeSelected();

    Order order() const { return order_; }
    Content content() const { return content_; }
    const std::optional<Tints>& tints() const { return tints_; }
    const std::optional<Ordered>& ordered() const { return ordered_; }
    SectionScaffold* scaffold() const { return scaffold_; }
    CandidateListView* list() const { return list_; }
    PageBar* bar() const { return bar_; }
    AccentButton* actionButton() const { return actionButton_; }
    ChipButton* orderChip(Order order) const { return chips_[static_cast<std::size_t>(order)]; }
    // The state view shown in place of the list; null while the list shows.
    QWidget* contentView() const;

  private:
    void refresh();
    // What builds the view of a state shown in place of the list; empty for the list.
    std::function<QWidget*()> stateView(Content content);

    AppModel& model_;
    Order order_ = Order::size;
    std::optional<Tints> tints_;
    std::optional<Ordered> ordered_;
    CandidatesPage::Snapshot snapshot_;
    Content content_ = Content::stopped;

    SectionScaffold* scaffold_ = nullptr;
    ListPageBody* body_ = nullptr;
    CandidateListView* list_ = nullptr;
    std::array<ChipButton*, 2> chips_{};
    PageBar* bar_ = nullptr;
    AccentButton* actionButton_ = nullptr;
};

} // namespace Spacewren
