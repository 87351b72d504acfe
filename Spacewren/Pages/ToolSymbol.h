#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>

namespace Spacewren {

// A system symbol of `pointSize` points in `color`, centred in a fixed frame, optionally on a rounded tile.
class ToolSymbol : public QWidget {
    Q_OBJECT

  public:
    struct Tile {
        QColor fill;
        double radius = 8;
    };

    ToolSymbol(std::string symbol, double pointSize, const QColor& color, QSize frame,
               std::optional<Tile> tile = std::nullopt, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    const QColor& color() const { return color_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string symbol_;
    double pointSize_;
    QColor color_;
    std::optional<Tile> tile_;
};

} // namespace Spacewren
