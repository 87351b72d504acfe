#pragma once

#include "Spacewren/Design/AccessibleRows.h"

#include <QWidget>

#include <cstdint>

class QPainter;

namespace Spacewren {

// The line under a capped list that stands for the items not drawn: how many, and their size.
class MoreRowsNote : public QWidget, public PaintedText {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 40;

    MoreRowsNote(int count, std::int64_t bytes, QWidget* parent = nullptr);

    int count() const { return count_; }
    std::int64_t bytes() const { return bytes_; }

    // "120 more items · 3 GB".
    static QString text(int count, std::int64_t bytes);
    QString accessibleText() const override { return text(count_, bytes_); }
    // Draws the note into `rect` (a list's delegate draws it the same way).
    static void paint(QPainter& painter, const QRect& rect, int count, std::int64_t bytes);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int count_;
    std::int64_t bytes_;
};

} // namespace Spacewren
