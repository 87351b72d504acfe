#pragma once

#include "Spacewren/Design/Transition.h"

#include "Spacewren/Design/CleanupReport.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QScrollArea;

namespace Spacewren {

// The report's items behind a toggle that counts them: left-alone items first, each with what happened to it.
// When the cleanup freed nothing (`leftFirst`) the list is open from the start and cannot be closed.
class CleanupItemList : public QWidget {
    Q_OBJECT

  public:
    static constexpr double maxBoxHeight = 220;
    static constexpr std::size_t scrollingFrom = 6;

    CleanupItemList(std::vector<CleanupReport::Item> items, bool leftFirst, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    bool isOpen() const { return expanded_ || leftFirst_; }
    QAbstractButton* toggle() const { return toggle_; }
    // How far the chevron has turned toward pointing down: 0 closed, 1 open.
    double chevronTurn() const { return chevron_.value(); }
    QString toggleText() const;
    // The items in the order of their rows.
    std::vector<CleanupReport::Item> rowOrder() const;
    QScrollArea* box() const { return box_; }
    // The list's rows, in order.
    std::vector<QWidget*> rows() const;

  private:
    void setExpanded(bool expanded);

    std::vector<CleanupReport::Item> items_;
    bool leftFirst_;
    bool expanded_ = false;
    QAbstractButton* toggle_ = nullptr;
    QScrollArea* box_ = nullptr;
    QWidget* rowHolder_ = nullptr;
    Transition chevron_{this, 0, [this](double) { update(); }};
};

} // namespace Spacewren
