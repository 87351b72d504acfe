#pragma once

#include "Spacewren/Services/AppSection.h"

#include <QAbstractButton>

#include <cstdint>
#include <functional>
#include <optional>

namespace Spacewren {

class ElidedLabel;
class PixelDots;
class PixelGlyph;
class RowBackground;

// One row of the menu-bar panel: the section's glyph on a tint of its accent, its title, a second line (a
// caption, the measuring dots, or the size, "—" when there is none) and a trailing control of the caller's.
// A click anywhere but on the trailing control runs `onOpen`.
class ActionRow : public QAbstractButton {
    Q_OBJECT

  public:
    enum class SecondLine { caption, dots, size };

    ActionRow(AppSection section, std::optional<std::int64_t> bytes, bool measuring, int burst,
              std::optional<QString> caption, QWidget* trailing, std::function<void()> onOpen,
              QWidget* parent = nullptr);

    void setBytes(std::optional<std::int64_t> bytes);
    void setMeasuring(bool measuring);
    void setBurst(int burst);
    void setCaption(std::optional<QString> caption);

    AppSection section() const { return section_; }
    QWidget* trailingControl() const { return trailing_; }
    SecondLine secondLine() const { return secondLineFor(caption_.has_value(), measuring_); }
    // The text of the second line; empty while the dots show.
    QString secondLineText() const;
    PixelGlyph* glyph() const { return glyph_; }
    RowBackground* background() const { return background_; }

    static SecondLine secondLineFor(bool hasCaption, bool measuring);
    // The size as the second line shows it: "—" when absent.
    static QString sizeText(std::optional<std::int64_t> bytes);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override {}

  private:
    void refresh();

    AppSection section_;
    std::optional<std::int64_t> bytes_;
    bool measuring_;
    std::optional<QString> caption_;
    QWidget* trailing_;
    std::function<void()> onOpen_;
    RowBackground* background_;
    PixelGlyph* glyph_;
    ElidedLabel* line_;
    PixelDots* dots_;
};

} // namespace Spacewren
