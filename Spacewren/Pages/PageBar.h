#pragma once

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace Spacewren {

class BarNote;
class PixelDots;

// The bar of a page: a note at the leading end, a flexible space, working dots in the page's colour while
// it works, then the page's buttons. It asks for the whole width of the page, so the space between the note
// and the buttons grows with the window instead of the strip shrinking around them.
class PageBar : public QWidget {
    Q_OBJECT

  public:
    PageBar(const QString& note, const QColor& dotsColor, QWidget* parent = nullptr);

    void setNote(const QString& text);
    void setWorking(bool working);
    // Adds a button after the dots; the bar takes ownership.
    void addButton(QAbstractButton* button);

    BarNote* note() const { return note_; }
    PixelDots* dots() const { return dots_; }

    QSize sizeHint() const override;

    static constexpr int wideEnough = 2400;

  private:
    QHBoxLayout* layout_;
    BarNote* note_;
    PixelDots* dots_;
};

} // namespace Spacewren
