#pragma once

#include <QLabel>

namespace Spacewren {

// A small upper-case heading (11-pt semibold, widely tracked). Tinted it is tertiary grey; otherwise it takes
// the text colour of its surroundings.
class SectionLabel : public QLabel {
    Q_OBJECT

  public:
    SectionLabel(const QString& title, bool tinted, QWidget* parent = nullptr);
};

} // namespace Spacewren
