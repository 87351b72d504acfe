#pragma once

#include <QWidget>

#include <optional>

namespace Spacewren {

// A labelled line of a form: the label (already localised) on the left, the control on the right. With a
// minimum height the row is at least that tall, its content centred.
class SettingRow : public QWidget {
    Q_OBJECT

  public:
    SettingRow(const QString& label, std::optional<double> minHeight, QWidget* control,
               QWidget* parent = nullptr);
};

} // namespace Spacewren
