#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace Spacewren {

// One line of text that gives way when squeezed, eliding where it is told to. With the numeric transition on,
// a new text rolls in from below while the old one rolls out upward (the nearest Qt look to rolling digits).
class ElidedLabel : public QWidget {
    Q_OBJECT

  public:
    ElidedLabel(const QString& text, const QFont& font, const QColor& color,
                Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    void setNumericTransition(bool on) { numeric_ = on; }
    void setAlignment(Qt::Alignment alignment);
    // Keeps the text at its full width: it is never squeezed.
    void setIdealSize(bool ideal);

    const QString& text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QString previous_;
    QColor color_;
    Qt::TextElideMode mode_;
    bool numeric_ = false;
    bool ideal_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double progress_ = 1;
    QVariantAnimation roll_;
};

} // namespace Spacewren
