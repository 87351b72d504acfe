#pragma once

#include <QFont>
#include <QString>

namespace Spacewren {

// The width of one line of text in a font, measured again only when the text or the font changes: layouts
// ask a view for its size many times over, and each measure shapes the whole text anew.
class MeasuredWidth {
  public:
    double of(const QString& text, const QFont& font) const;

  private:
    mutable QString text_;
    mutable QFont font_;
    mutable double width_ = -1;
};

} // namespace Spacewren
