#pragma once

#include "Spacewren/Design/Transition.h"

#include "Spacewren/Services/AppSection.h"

#include <QAbstractButton>

#include <cstdint>
#include <functional>
#include <optional>

class QGraphicsDropShadowEffect;
class QLabel;
class QStackedLayout;

namespace Spacewren {

class ElidedLabel;
class PixelDots;

// One of the overview's tiles: a section's glyph, title and how much it could free (dots while measuring,
// "Allow access" when locked); a click anywhere runs its action.
class QuickTile : public QAbstractButton {
    Q_OBJECT

  public:
    QuickTile(AppSection section, std::optional<std::int64_t> bytes, bool measuring, bool locked,
              std::function<void()> action, QWidget* parent = nullptr);

    void setValues(std::optional<std::int64_t> bytes, bool measuring, bool locked);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void setHovering(bool hovering);

    AppSection section() const { return section_; }
    bool isHovering() const { return hovering_; }
    bool isLocked() const { return locked_; }
    bool isMeasuring() const { return measuring_; }
    // The size text shown ("—" before the section has a figure, "Nothing found" once it has none); empty
    // while measuring or locked.
    QString valueText() const;
    // The corner symbol and whether it shows now.
    const char* cornerSymbol() const { return locked_ ? "lock.fill" : "arrow.up.right"; }
    bool showsCorner() const { return locked_ || hovering_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void showHover(double amount);

    AppSection section_;
    std::optional<std::int64_t> bytes_;
    bool measuring_ = false;
    bool locked_ = false;
    bool hovering_ = false;
    std::function<void()> action_;
    QStackedLayout* value_ = nullptr;
    PixelDots* dots_ = nullptr;
    QWidget* lockedLabel_ = nullptr;
    ElidedLabel* size_ = nullptr;
    QLabel* corner_ = nullptr;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
    Transition hover_{this, 0, [this](double amount) { showHover(amount); }};
};

} // namespace Spacewren
