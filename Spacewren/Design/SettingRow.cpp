/*
 * Lays out one form line, with a stretch that pushes the control to the right edge, and names the
 * control after the label for assistive technology. The naming is a free function, so a control
 * placed without a row can be named in the same way.
 */
#include "Spacewren/Design/SettingRow.h"

#include "Spacewren/Design/ChipPicker.h"
#include "Spacewren/Design/SegmentedPicker.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ValueStepper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace Spacewren {

SettingRow::SettingRow(const QString& label, std::optional<double> minHeight, QWidget* control,
                       QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(label, systemFont(14), Theme::text()), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (control != nullptr) {
        nameForSetting(control, label);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    if (minHeight) {
        // Rounded up so the row is never lower than asked: 43.5 becomes 44, where the bare cast
        // would give 43.
        setMinimumHeight(static_cast<int>(std::ceil(*minHeight)));
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void nameForSetting(QWidget* control, const QString& label) {
    // A name already present wins, so for a picker the first label stays and a later call with
    // another does nothing.
    if (control == nullptr || label.isEmpty() || !control->accessibleName().isEmpty()) {
        return;
    }
    // A button or switch carries its own name: only what shows a value is named for the setting.
    if (auto* stepper = qobject_cast<ValueStepper*>(control)) {
        stepper->setSettingName(label);
    } else if (qobject_cast<ChipPicker*>(control) != nullptr ||
               qobject_cast<SegmentedPicker*>(control) != nullptr ||
               qobject_cast<QComboBox*>(control) != nullptr) {
        control->setAccessibleName(label);
    }
}

} // namespace Spacewren
