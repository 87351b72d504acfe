#pragma once

#include "Wrenbase/Removal/FreedSpace.h"
#include "Wrenbase/Removal/FreedTotal.h"

#include <QWidget>

#include <vector>

namespace Spacewren {

class ElidedLabel;
class MilestoneBadge;
class WeeklyFreedChart;

// The lifetime freed total with its start date and this week's amount, the chart of the last weeks and a row
// of milestone badges, in a card.
class FreedProgressCard : public QWidget {
    Q_OBJECT

  public:
    FreedProgressCard(Wrenbase::FreedTotal total, std::vector<Wrenbase::FreedSpace::Week> weekly,
                      QWidget* parent = nullptr);

    QString totalText() const;
    // Absent without a start date.
    std::optional<QString> sinceText() const;
    QString thisWeekText() const;
    WeeklyFreedChart* chart() const { return chart_; }
    const std::vector<MilestoneBadge*>& badges() const { return badges_; }

  private:
    Wrenbase::FreedTotal total_;
    std::vector<Wrenbase::FreedSpace::Week> weekly_;
    WeeklyFreedChart* chart_ = nullptr;
    std::vector<MilestoneBadge*> badges_;
};

} // namespace Spacewren
