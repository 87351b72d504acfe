#pragma once

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace Spacewren {

class BarNote;
class PixelDots;

// The bar of a page, for the scaffold's bar strip: a note at the leading end, a flexible space, the page's
// secondary buttons, working dots in the page's colour while it works, then its main buttons. It spans the
// strip; when the row is short of room the note gives way (wrapping, then eliding) and every button keeps
// its whole width.
class PageBar : public QWidget {
    Q_OBJECT

  public:
    explicit PageBar(const QString& note, const QColor& dotsColor, QWidget* parent = nullptr);

    void setNote(const QString& text);
    void setWorking(bool working);
    // Adds a button after the dots; the bar takes ownership.
    void addButton(QAbstractButton* button);
    // Adds a button before the dots, after any added there before; the bar takes ownership.
    void addButtonBeforeDots(QAbstractButton* button);

    BarNote* note() const { return note_; }
    PixelDots* dots() const { return dots_; }

  private:
    QHBoxLayout* layout_;
    BarNote* note_;
    PixelDots* dots_;
};

} // namespace Spacewren
