#pragma once

#include <QLabel>

namespace Spacewren {

// A word-wrapping label that is never given less height than its text needs at its current width, also
// when the layout around it runs short of room.
class WrappingLabel : public QLabel {
    Q_OBJECT

  public:
    WrappingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    // Takes the height the text needs at the current width (after the text changed).
    void fitHeight();

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace Spacewren
