#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace Spacewren {

class ChipButton;

// A row of chips, one per value; the chip whose value equals the selection exactly is on. Pressing a chip
// reports its value; the owner changes the selection.
class ChipPicker : public QWidget {
    Q_OBJECT

  public:
    ChipPicker(std::vector<double> values, double selection, std::function<QString(double)> label,
               std::function<void(double)> onSelect, QWidget* parent = nullptr);

    void setSelection(double selection);
    double selection() const { return selection_; }
    const std::vector<ChipButton*>& chips() const { return chips_; }

  private:
    std::vector<double> values_;
    double selection_;
    std::vector<ChipButton*> chips_;
};

} // namespace Spacewren
