#pragma once

#include "Spacewren/Design/Transition.h"
#include "Spacewren/Services/AppSection.h"

#include <QAbstractButton>

#include <cstdint>
#include <functional>
#include <optional>

namespace Spacewren {

class ElidedLabel;
class FittingLabel;
class PixelDots;

// One section of the sidebar: its symbol in the section's accent, its title, and at the end either the
// measuring dots or the size the last scan found. A click runs the row's action. The selected row's
// highlight is drawn by the sidebar beneath the rows, so that one highlight can travel between them; a row
// draws only its own hover background.
class SidebarRow : public QAbstractButton {
    Q_OBJECT

  public:
    enum class Trailing { none, dots, size };

    SidebarRow(AppSection section, std::function<void()> action, QWidget* parent = nullptr);

    void setState(bool isSelected, std::optional<std::int64_t> bytes, bool measuring);
    void setHovering(bool hovering);

    AppSection section() const { return section_; }
    bool isSelected() const { return isSelected_; }
    bool isHovering() const { return hovering_; }
    Trailing trailing() const;
    // The size text shown, empty when none is.
    QString sizeText() const;
    double symbolOpacity() const { return isSelected_ || hovering_ ? 1.0 : 0.85; }
    FittingLabel* titleLabel() const { return title_; }

    // What a row shows at its end for a size and a measuring flag: dots while measuring, a size only when
    // it is present and above zero.
    static Trailing trailingFor(std::optional<std::int64_t> bytes, bool measuring);

    // The row's height: the full one, or the compact one the sidebar takes when the window is too short
    // for every row at full height, or the tight one when it is too short even for those (the window's
    // minimum height).
    static constexpr int fullHeight = 32;
    static constexpr int compactHeight = 26;
    static constexpr int tightHeight = 24;
    void setRowHeight(int height);
    int rowHeight() const { return rowHeight_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

    // How far the title has moved to its selected look: weight and colour, 0 (not selected) to 1.
    double titleSelection() const { return titleSelection_.value(); }

  private:
    int rowHeight_ = fullHeight;
    void restyle();
    void styleTitle(double selection);

    AppSection section_;
    std::function<void()> action_;
    bool isSelected_ = false;
    std::optional<std::int64_t> bytes_;
    bool measuring_ = false;
    bool hovering_ = false;
    FittingLabel* title_;
    ElidedLabel* size_;
    PixelDots* dots_;
    Transition titleSelection_{this, 0, [this](double selection) { styleTitle(selection); }};
};

} // namespace Spacewren
