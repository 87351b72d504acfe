#pragma once

#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Services/AppSection.h"

#include <QString>

class QScrollArea;
class QVBoxLayout;

namespace Spacewren {

class SectionScaffold;

// Frames `page` with the section's scaffold around `content` and `bar`, filling the page; `burst` is the
// counter's value now, so that showing the page plays no burst.
SectionScaffold* installScaffold(QWidget* page, AppSection section, QWidget* content, QWidget* bar,
                                 int burst = 0);

// An empty holder whose one child the page swaps; its layout has no margins.
QVBoxLayout* makeHolder(QWidget*& holder);

// A vertical scroller over `content` on the page's own ground, with a quiet dark bar.
QScrollArea* makeToolScrollArea(QWidget* content);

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
