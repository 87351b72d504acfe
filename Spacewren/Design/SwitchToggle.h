#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

#include <functional>

namespace Spacewren {

// A small on/off switch: a rounded track, tinted when on, with a white knob that slides across. It only
// shows its state and reports a click with the state asked for; the owner stores it and calls `setOn`.
// The label is for accessibility only.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT

  public:
    SwitchToggle(bool isOn, const QString& label, const QColor& tint, std::function<void(bool)> onChange,
                 QWidget* parent = nullptr);

    void setOn(bool isOn);
    bool isOn() const { return on_; }
    const QColor& tint() const { return tint_; }

    QSize sizeHint() const override { return {32, 18}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_;
    QColor tint_;
    std::function<void(bool)> onChange_;
    double position_;
    QVariantAnimation animation_;
};

} // namespace Spacewren
