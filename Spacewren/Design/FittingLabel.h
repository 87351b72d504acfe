#pragma once

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/MeasuredWidth.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace Spacewren {

// A title that fits its box: on one line at full size when it can; otherwise, with a space in it, on at most
// two lines shrunk to no less than 0.8 of its size; a single word on one line shrunk to no less than 0.7.
// What still does not fit ends in an ellipsis. Assistive technology reads the whole text.
class FittingLabel : public QWidget, public PaintedText {
    Q_OBJECT

  public:
    struct Layout {
        double scale = 1;
        QStringList lines;
        bool operator==(const Layout&) const = default;
    };

    // How `text` in `font` is set in a box of `width` × `height`.
    static Layout layoutFor(const QString& text, const QFont& font, double width, double height);

    FittingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    void setLabelFont(const QFont& font);
    const QString& text() const { return text_; }
    QString accessibleText() const override { return text_; }
    Layout currentLayout() const { return layoutFor(text_, font_, width(), height()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QFont font_;
    QColor color_;
    // The text on one line at full size.
    MeasuredWidth natural_;
};

} // namespace Spacewren
