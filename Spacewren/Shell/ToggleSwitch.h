#pragma once

#include <QAbstractButton>

namespace Spacewren {

// An on/off switch: a pill with a knob, green when on. Its label is only its accessible name. A press
// reports the flipped value through `toggled`-style `flipped`; the owner decides what it shows.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

  public:
    // `small` draws the compact size of list rows.
    explicit ToggleSwitch(bool on, const QString& accessibleName = {}, bool small = false,
                          QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // The user flipped the switch; `value` is what it would show.
    void flipped(bool value);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_;
    bool small_;
};

} // namespace Spacewren
