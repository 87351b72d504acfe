/*
 * Builds a styled drop-down over a list of numbers, keeping each number as its item's data so that
 * a choice is reported as the value and not as its label.
 */
#include "Spacewren/Shell/OptionPicker.h"

#include "Spacewren/Design/TextStyle.h"

namespace Spacewren {

QComboBox* optionPicker(const std::vector<double>& choices, double current,
                        std::function<QString(double)> label, std::function<void(double)> onSelect) {
    auto* picker = new QComboBox;
    picker->setFont(systemFont(13));
    picker->setStyleSheet(QStringLiteral(
        "QComboBox { background: rgba(255,255,255,20); color: white; border: none; border-radius: 6px;"
        " padding: 3px 10px; min-width: 90px; }"
        "QComboBox::drop-down { border: none; width: 16px; }"
        "QComboBox QAbstractItemView { background: #1B1D1E; color: white; selection-background-color: "
        "#2C5AA0; }"));
    for (double choice : choices) {
        picker->addItem(label(choice), choice);
    }
    // A current value that is not among the choices gives index -1, which leaves nothing selected.
    picker->setCurrentIndex(picker->findData(current));
    // Only the user's choices emit activated, so setting the index from code, as above, does not
    // call onSelect.
    QObject::connect(picker, &QComboBox::activated, picker,
                     [picker, onSelect = std::move(onSelect)](int index) {
                         if (onSelect && index >= 0) {
                             onSelect(picker->itemData(index).toDouble());
                         }
                     });
    return picker;
}

} // namespace Spacewren
