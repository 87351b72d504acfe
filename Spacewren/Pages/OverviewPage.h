#pragma once

#include "Spacewren/Services/AppSection.h"

#include "Wrenbase/Scan/Category.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;

namespace Spacewren {

class AppModel;
class HeaderView;
class HealthRow;
class LegendView;
class PixelBarView;
class QuickTile;
class RecommendationCard;

// The overview's disk header: the model's volume, status and notice, with Rescan or Stop.
class OverviewHeader : public QWidget {
    Q_OBJECT

  public:
    explicit OverviewHeader(AppModel& model, QWidget* parent = nullptr);
    HeaderView* header() const { return header_; }

  private:
    void refresh();

    AppModel& model_;
    HeaderView* header_;
};

// The first page: the volume's name, the disk header, the category bar and legend, the health checks once a
// scan has finished, the recommendation card and four tiles that open sections.
class OverviewPage : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::array<AppSection, 4> quickTileSections = {
        AppSection::trash, AppSection::largeFiles, AppSection::developer, AppSection::installers};

    explicit OverviewPage(AppModel& model, QWidget* parent = nullptr);

    // What a click on a category does: ask for access when the scan could not read it, else open its section;
    // none when the edition has no section for it.
    std::function<void()> openCategory(Wrenbase::Category category);
    // Whether a tile asks for access instead of showing a size.
    bool isTileLocked(AppSection section) const;
    // The legend's hover rule: entering sets the focus, leaving clears it only if it still holds the entry.
    void legendHover(Wrenbase::Category category, bool entered);
    void setFocusCategory(std::optional<Wrenbase::Category> focus);

    std::optional<Wrenbase::Category> focusCategory() const { return focus_; }
    QLabel* volumeLabel() const { return volume_; }
    OverviewHeader* header() const { return header_; }
    PixelBarView* bar() const { return bar_; }
    LegendView* legend() const { return legend_; }
    HealthRow* healthRow() const { return health_; }
    RecommendationCard* card() const { return card_; }
    QuickTile* tile(AppSection section) const;

    // The rows of the usage bar.
    static constexpr int barRows = 18;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    void placeBar();
    // Puts the card's button before the tiles in the Tab order.
    void chainCardBeforeTiles();

    AppModel& model_;
    std::optional<Wrenbase::Category> focus_;
    QLabel* volume_ = nullptr;
    OverviewHeader* header_ = nullptr;
    QWidget* barSlot_ = nullptr;
    PixelBarView* bar_ = nullptr;
    LegendView* legend_ = nullptr;
    HealthRow* health_ = nullptr;
    RecommendationCard* card_ = nullptr;
    std::array<QuickTile*, 4> tiles_{};
};

} // namespace Spacewren
