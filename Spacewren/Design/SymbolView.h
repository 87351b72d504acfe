#pragma once

#include <QColor>
#include <QWidget>

#include <string>

namespace Spacewren {

// One system symbol drawn in a colour, fitted into a square of `size` points and centred in a frame of
// `frameWidth` points (at least the size).
class SymbolView : public QWidget {
    Q_OBJECT

  public:
    SymbolView(std::string symbol, double size, const QColor& color, double frameWidth = 0,
               QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    const QColor& color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string symbol_;
    double size_;
    QColor color_;
    double frameWidth_;
};

} // namespace Spacewren
