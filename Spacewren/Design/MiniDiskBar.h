#pragma once

#include "Wrenbase/Scan/Category.h"

#include <QWidget>

#include <cstdint>
#include <map>

class QPainter;

namespace Spacewren {

// The number of 3-pt columns (4.5-pt pitch) that fit in `width`: at least 1.
int miniBarColumns(double width);
// The height of a bar of `rows` cell rows.
double miniBarHeight(int rows);

// Paints the bar across `width` at the painter's origin.
void drawMiniBar(QPainter& painter, const std::map<Wrenbase::Category, std::int64_t>& categories,
                 std::int64_t totalBytes, int rows, double width);

// A compact usage bar of 3-pt cells: one colour per category in bar order, then the free space as faint
// cells.
class MiniDiskBar : public QWidget {
    Q_OBJECT

  public:
    MiniDiskBar(std::map<Wrenbase::Category, std::int64_t> categories, std::int64_t totalBytes, int rows,
                QWidget* parent = nullptr);

    // `totalBytes` is the whole the bar divides: used and available (a disk's reserve left out).
    void setCategories(std::map<Wrenbase::Category, std::int64_t> categories, std::int64_t totalBytes);
    std::int64_t totalBytes() const { return totalBytes_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::map<Wrenbase::Category, std::int64_t> categories_;
    std::int64_t totalBytes_;
    int rows_;
};

} // namespace Spacewren
