#pragma once

#include <QComboBox>

#include <functional>
#include <vector>

namespace Spacewren {

// A pop-up picker with one choice per number, in the given order, each labelled by `label` and tagged with
// its number; choosing one hands the number to `onSelect`. A current value that is none of the choices
// selects nothing.
QComboBox* optionPicker(const std::vector<double>& choices, double current,
                        std::function<QString(double)> label, std::function<void(double)> onSelect);

} // namespace Spacewren
