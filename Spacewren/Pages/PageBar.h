#pragma once

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace Spacewren {

class BarNote;
class PixelDots;

// The bar of a page: a note at the leading end, a flexible space, working dots in the page's colour while
// it works, then the page's buttons. Told which view holds it, it asks for that view's width less the
// strip's padding, so the space between the note and the buttons grows with the window instead of the strip
// shrinking around them.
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

    // The scaffold's bar strip pads its bar this much on each side.
    static constexpr int stripPadding = 28;

    // Follows the width of `frame`, which lays the bar out with `padding` points on each side.
    void followWidth(QWidget* frame, int padding = stripPadding);

    QSize sizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QHBoxLayout* layout_;
    BarNote* note_;
    PixelDots* dots_;
    QWidget* frame_ = nullptr;
    int padding_ = 0;
};

} // namespace Spacewren
