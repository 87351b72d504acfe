/*
 * Lays out one chip per value and passes clicks on as values. The values and chips are parallel
 * lists matched by index, so they must keep the same order and length.
 */
#include "Spacewren/Design/ChipPicker.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/ChipButton.h"

#include <QHBoxLayout>

namespace Spacewren {

ChipPicker::ChipPicker(std::vector<double> values, double selection, std::function<QString(double)> label,
                       std::function<void(double)> onSelect, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), selection_(selection) {
    makeGroupAccessible(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (double value : values_) {
        // Without a label function the plain number is shown.
        auto* chip = new ChipButton(label ? label(value) : QString::number(value), value == selection_);
        connect(chip, &QAbstractButton::clicked, this, [onSelect, value] {
            if (onSelect) {
                onSelect(value);
            }
        });
        layout->addWidget(chip, 0, Qt::AlignVCenter);
        chips_.push_back(chip);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipPicker::setSelection(double selection) {
    selection_ = selection;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        // Values are compared exactly, so a selection that is not in the list turns all chips off,
        // and equal values light up together.
        chips_[i]->setOn(values_[i] == selection);
    }
}

} // namespace Spacewren
