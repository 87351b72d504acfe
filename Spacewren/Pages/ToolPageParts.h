#pragma once

#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Services/AppSection.h"

#include <QString>

#include <cstdint>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace Spacewren {

class BarNote;
class PixelDots;
class SectionScaffold;

// The bar of a tool page: its note at the leading end, then the working dots in `hex`; the page adds its
// buttons to `layout`.
struct ToolBar {
    QWidget* widget = nullptr;
    QHBoxLayout* layout = nullptr;
    BarNote* note = nullptr;
    PixelDots* dots = nullptr;
};
ToolBar makeToolBar(std::uint32_t hex);

// Frames `page` with the section's scaffold around `content` and `bar`, filling the page; `burst` is the
// counter's value now, so that showing the page plays no burst.
SectionScaffold* installScaffold(QWidget* page, AppSection section, QWidget* content, QWidget* bar,
                                 int burst = 0);

// An empty holder whose one child the page swaps; its layout has no margins.
QVBoxLayout* makeHolder(QWidget*& holder);

// A vertical scroller over `content` on the page's own ground, with a quiet dark bar.
QScrollArea* makeToolScrollArea(QWidget* content);

// Sets the bar note's text and lets it take the width of one line, up to a cap, before it wraps.
void setBarNoteText(BarNote* note, const QString& text);

// The neutral pill at the small control size the row buttons use.
class SmallPillButton : public PillButton {
    Q_OBJECT

  public:
    using PillButton::PillButton;

  protected:
    QSize padding() const override { return {10, 5}; }
    QFont labelFont() const override;
};

} // namespace Spacewren
