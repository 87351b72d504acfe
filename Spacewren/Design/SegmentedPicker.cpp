/*
 * Draws a row of checkable segments on one rounded ground and reports presses without changing the
 * choice itself. A press on another segment goes to the callback given at construction, and the
 * highlight moves only once setSelected is called with the new index. The stored index is the
 * state that counts; the checked flags of the segments are derived from it.
 */
#include "Spacewren/Design/SegmentedPicker.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace Spacewren {

namespace {

class Segment : public QAbstractButton {
  public:
    explicit Segment(const QString& title) {
        setText(title);
        setFont(systemFont(13, QFont::Medium));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // One choice of the picker: its actions click it, as the picker listens to clicks.
        makeChoiceAccessible(this, [this] { return isChecked(); });
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 28, 24};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath path;
            // The inset of 2 on each side leaves 4 between the highlights of neighbours, since the
            // layout puts the segments edge to edge.
            path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 5, 5);
            painter.fillPath(path, QColor(255, 255, 255, 46));
        }
        painter.setPen(isChecked() ? Theme::text() : Theme::textSecondary());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QStringList& titles, int selected, std::function<void(int)> onSelect,
                                 QWidget* parent)
    : QWidget(parent), selected_(selected) {
    makeGroupAccessible(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < titles.size(); ++index) {
        auto* segment = new Segment(titles[index]);
        segment->setChecked(index == selected);
        connect(segment, &QAbstractButton::clicked, this, [this, index, onSelect] {
            // Qt has already toggled the pressed segment when clicked arrives, so the checks are
            // first put back to the stored choice. With 0 selected, pressing 2 restores 0 and then
            // calls onSelect(2); pressing 0 only undoes its own uncheck.
            setSelected(selected_);
            if (index != selected_ && onSelect) {
                onSelect(index);
            }
        });
        segments_.push_back(segment);
        layout->addWidget(segment);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Changing the checks from code emits no clicked signal, so this never reaches onSelect. An index
// that matches no segment, such as -1, leaves them all unchecked.
void SegmentedPicker::setSelected(int index) {
    selected_ = index;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        segments_[i]->setChecked(static_cast<int>(i) == index);
    }
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(path, Theme::control());
}

} // namespace Spacewren
