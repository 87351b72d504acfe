#pragma once

#include "Spacewren/Design/ThemedButton.h"

#include <QString>

class QScrollArea;

namespace Spacewren {

class BarNote;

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
