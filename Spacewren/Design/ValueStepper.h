#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace Spacewren {

// A number with its text and a stepper of two small buttons over a closed range, step 1: each press hands
// the new value to `onChange`; the buttons stop at the ends of the range. The keyboard steps it as one
// control: Tab reaches it, Up and Down step, Page Up and Page Down step ten at a time, Home and End go to the
// ends of the range. Assistive technology reads it as a spin button named by its
// setting, its value the text shown, and the buttons by the setting they change, the current value as their
// description.
class ValueStepper : public QWidget {
    Q_OBJECT

  public:
    static constexpr double pageSteps = 10;

    ValueStepper(double value, double low, double high, std::function<QString(double)> text,
                 std::function<void(double)> onChange, QWidget* parent = nullptr);

    void setValue(double value);
    // Names the stepper and its buttons for the setting it changes ("Decrement Low space").
    void setSettingName(const QString& name);
    double value() const { return value_; }
    QString text() const;
    QAbstractButton* decrementButton() const { return down_; }
    QAbstractButton* incrementButton() const { return up_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void step(double delta);

    double value_;
    double low_;
    double high_;
    std::function<QString(double)> text_;
    std::function<void(double)> onChange_;
    QLabel* label_;
    QAbstractButton* down_;
    QAbstractButton* up_;
};

} // namespace Spacewren
