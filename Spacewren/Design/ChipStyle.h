#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace Spacewren {

// The look of a filter chip: a 12-pt medium label, white on a soft capsule when on, tertiary grey on nothing
// when off, dimmed to 0.7 while pressed. It keeps no state and adds no animation.
struct ChipStyle {
    bool isOn = false;

    static QFont font();
    // The chip around `label`: 10 pt left and right, 4 pt top and bottom.
    static QSize sizeFor(const QString& label);
    // The opacity the whole chip is drawn at.
    static double opacity(bool pressed) { return pressed ? 0.7 : 1.0; }

    void paint(QPainter& painter, const QRectF& rect, const QString& label, bool pressed) const;
};

} // namespace Spacewren
