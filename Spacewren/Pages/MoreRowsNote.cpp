/*
 * Draws one line of text from a count and a byte size, either as a widget of its own or into a
 * painter lent by a caller. Both ways run through the static paint, so they look alike.
 */
#include "Spacewren/Pages/MoreRowsNote.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Pages/PageFormat.h"

#include <QPainter>

namespace Spacewren {

MoreRowsNote::MoreRowsNote(int count, std::int64_t bytes, QWidget* parent)
    : QWidget(parent), count_(count), bytes_(bytes) {
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString MoreRowsNote::text(int count, std::int64_t bytes) {
    return tr("%n more items · %1", "Plural variants by item count; second placeholder is a byte size", count)
        .arg(bytesText(bytes));
}

void MoreRowsNote::paint(QPainter& painter, const QRect& rect, int count, std::int64_t bytes) {
    // The painter may belong to a caller, so its font and pen are put back at the end.
    painter.save();
    painter.setFont(systemFont(12));
    painter.setPen(Theme::textTertiary());
    const QRect textRect = rect.adjusted(10, 0, -10, 0);
    const QString line =
        painter.fontMetrics().elidedText(text(count, bytes), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, line);
    painter.restore();
}

QSize MoreRowsNote::sizeHint() const {
    // The 20 is the sum of the 10 px insets that paint takes off left and right.
    return {fontMetrics().horizontalAdvance(text(count_, bytes_)) + 20, rowHeight};
}

void MoreRowsNote::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), count_, bytes_);
}

} // namespace Spacewren
