#include "Spacewren/Pages/PageBar.h"

#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SectionScaffold.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

namespace Spacewren {

PageBar::PageBar(const QString& note, const QColor& dotsColor, QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)), note_(new BarNote(note)),
      dots_(new PixelDots(dotsColor)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    // The note takes the flexible space, so it keeps to one line wherever the row allows.
    layout_->addWidget(note_, 1, Qt::AlignVCenter);
    layout_->addWidget(dots_, 0, Qt::AlignVCenter);
    dots_->setVisible(false);
}

void PageBar::setNote(const QString& text) {
    note_->setText(text);
}

void PageBar::setWorking(bool working) {
    dots_->setVisible(working);
}

void PageBar::addButton(QAbstractButton* button) {
    layout_->addWidget(button, 0, Qt::AlignVCenter);
}

void PageBar::followWidth(QWidget* frame, int padding) {
    frame_ = frame;
    padding_ = padding;
    frame_->installEventFilter(this);
    updateGeometry();
}

bool PageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_ && event->type() == QEvent::Resize) {
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

QSize PageBar::sizeHint() const {
    // The scaffold's strip is as wide as the bar asks. Only a hint: the frame can still shrink, and the bar
    // asks for less at the next resize.
    const QSize natural = QWidget::sizeHint();
    if (!frame_) {
        return natural;
    }
    return {std::max(natural.width(), frame_->width() - 2 * padding_), natural.height()};
}

} // namespace Spacewren
