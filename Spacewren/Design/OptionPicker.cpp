/*
 * Builds a styled combo box whose items carry their numbers as item data, so a choice is read back
 * from the data and not from its label. The style sheet removes the native arrow and a small
 * subclass paints chevrons in its place.
 */
#include "Spacewren/Design/OptionPicker.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/TextStyle.h"

#include <QPainter>

namespace Spacewren {

namespace {

// The style sheet hides the platform's arrow; this draws the up-and-down chevrons of a pop-up button.
class PopUpButton : public QComboBox {
  protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first; otherwise its background would cover the chevrons.
        QComboBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 170), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Centres the chevrons 14 from the right edge, inside the 20px the style sheet keeps for
        // the drop-down.
        const double x = width() - 14;
        const double y = height() / 2.0;
        painter.drawPolyline(
            QPolygonF({QPointF(x - 3, y - 1.5), QPointF(x, y - 4.5), QPointF(x + 3, y - 1.5)}));
        painter.drawPolyline(
            QPolygonF({QPointF(x - 3, y + 1.5), QPointF(x, y + 4.5), QPointF(x + 3, y + 1.5)}));
    }
};

} // namespace

// `label` runs once per choice during this call and is not kept, while `onSelect` lives on in the
// connection and may be empty. The picker is returned without a parent, so the caller has to place
// or own it.
QComboBox* optionPicker(const std::vector<double>& choices, double current,
                        std::function<QString(double)> label, std::function<void(double)> onSelect) {
    auto* picker = new PopUpButton;
    // Named by its setting once a labelled row holds it; its value is the current choice.
    makePopUpAccessible(picker);
    picker->setFont(systemFont(13));
    picker->setStyleSheet(QStringLiteral(
        "QComboBox { background: rgba(255,255,255,20); color: white; border: none; border-radius: 6px;"
        " padding: 3px 10px; min-width: 90px; }"
        "QComboBox::drop-down { border: none; width: 20px; } QComboBox::down-arrow { image: none; }"
        "QComboBox QAbstractItemView { background: #1B1D1E; color: white; selection-background-color: "
        "#2C5AA0; }"));
    for (double choice : choices) {
        picker->addItem(label(choice), choice);
    }
    // `findData` gives -1 for a number not in the list, and that index clears the selection.
    picker->setCurrentIndex(picker->findData(current));
    // `activated` fires only when the user picks an item, so setting the index in code does not
    // call `onSelect`.
    QObject::connect(picker, &QComboBox::activated, picker,
                     [picker, onSelect = std::move(onSelect)](int index) {
                         if (onSelect && index >= 0) {
                             onSelect(picker->itemData(index).toDouble());
                         }
                     });
    return picker;
}

} // namespace Spacewren
