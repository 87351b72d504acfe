#pragma once

#include "Spacewren/Design/Transition.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

class QBoxLayout;

namespace Spacewren {

// A row that has left a list: a snapshot of it breaks up into cells while the room it held closes, and the
// placeholder goes once the motion is over.
class LeavingRow : public QWidget {
    Q_OBJECT

  public:
    // Puts the placeholder at `index` of `layout` and starts it; with animations off nothing is added.
    static LeavingRow* leave(QBoxLayout* layout, int index, const QPixmap& snapshot, double cell,
                             std::uint32_t hex, const Timing& timing);
    // Lays the placeholder over `parent` at `geometry`, taking no room: for a view replaced by another.
    static LeavingRow* leaveOver(QWidget* parent, const QRect& geometry, const QPixmap& snapshot, double cell,
                                 std::uint32_t hex, const Timing& timing);

    double progress() const { return transition_.value(); }
    Transition& transition() { return transition_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LeavingRow(const QPixmap& snapshot, double cell, std::uint32_t hex, bool closes, QWidget* parent);
    void start(const Timing& timing);

    QPixmap snapshot_;
    QSize size_;
    double cell_;
    std::uint32_t hex_;
    bool closes_;
    Transition transition_;
};

// Plays the dissolve backwards over `row`, a row just put into a list, while its room opens.
void dissolveIn(QWidget* row, double cell, std::uint32_t hex, const Timing& timing);

} // namespace Spacewren
