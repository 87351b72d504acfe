#pragma once

#include "Wrenbase/Removal/FreedSpace.h"

#include <QRectF>
#include <QWidget>

#include <vector>

class QLabel;

namespace Spacewren {

// Bytes freed per week as columns of cells, oldest on the left; the current week (the last column) glows.
// Each column is scaled against the peak week, and any week that freed something lights at least one cell.
class WeeklyFreedChart : public QWidget {
    Q_OBJECT

  public:
    WeeklyFreedChart(std::vector<Wrenbase::FreedSpace::Week> weeks, int rows, double cell, double gap,
                     QWidget* parent = nullptr);

    // The largest week, or 1 when there are no weeks or the peak is below 2.
    static std::int64_t peak(const std::vector<Wrenbase::FreedSpace::Week>& weeks);
    // The lit cells of each column.
    static std::vector<int> filledCells(const std::vector<Wrenbase::FreedSpace::Week>& weeks, int rows);

    // The cells of the canvas at `width`: filled, empty and, for the current week, highlighted.
    struct Cells {
        std::vector<QRectF> filled;
        std::vector<QRectF> empty;
        std::vector<QRectF> highlighted;
    };
    Cells cells(double width) const;
    double canvasHeight() const { return (cell_ + gap_) * rows_ - gap_; }
    // The tooltip of column `index`.
    QString toolTip(std::size_t index) const;
    QWidget* canvas() const { return canvas_; }
    // The date under the first column; empty without weeks.
    QString startText() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Canvas;
    void fitFootnotes();

    std::vector<Wrenbase::FreedSpace::Week> weeks_;
    int rows_;
    double cell_;
    double gap_;
    QWidget* canvas_;
    QLabel* startLabel_ = nullptr;
    QLabel* endLabel_ = nullptr;
};

} // namespace Spacewren
