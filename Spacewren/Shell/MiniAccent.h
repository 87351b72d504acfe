#pragma once

#include "Spacewren/Design/ThemedButton.h"

#include <cstdint>

namespace Spacewren {

// The compact capsule button of the menu-bar rows: a 12-pt semibold label in the accent on a tint of it that
// deepens under the pointer, or, filled, a dark label on the solid accent with a glow. Disabled, it keeps a
// faint white capsule and dims its label.
class MiniAccent : public ThemedButton {
    Q_OBJECT

  public:
    MiniAccent(const QString& text, std::uint32_t hex, bool filled, QWidget* parent = nullptr);

    std::uint32_t hex() const { return hex_; }
    bool isFilled() const { return filled_; }

    // The colours drawn now.
    QColor labelColor() const;
    QColor capsuleColor() const;
    // The glow's colour, clear when there is none.
    QColor glowColor() const;
    double scale() const { return 1 - 0.04 * pressProgress(); }

  protected:
    double hoverSeconds() const override { return 0.12; }
    double pressSeconds() const override { return 0.12; }
    QSize padding() const override { return {11, 5}; }
    QFont labelFont() const override;
    void paintEvent(QPaintEvent* event) override;
    void stateChanged() override;

  private:
    std::uint32_t hex_;
    bool filled_;
};

} // namespace Spacewren
