#pragma once

#include <QWidget>

#include <optional>

namespace Spacewren {

// A labelled line of a form: the label (already localised) on the left, the control on the right. With a
// minimum height the row is at least that tall, its content centred. Assistive technology reads the control
// by the label (see `nameForSetting`).
class SettingRow : public QWidget {
    Q_OBJECT

  public:
    SettingRow(const QString& label, std::optional<double> minHeight, QWidget* control,
               QWidget* parent = nullptr);
};

// Names `control` for assistive technology by the setting `label` it changes: a chip or segmented picker or
// a pop-up by the label, a stepper's buttons after it. Buttons, switches and controls already named keep
// their names.
void nameForSetting(QWidget* control, const QString& label);

} // namespace Spacewren
