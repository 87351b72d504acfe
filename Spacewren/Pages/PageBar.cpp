#include "Spacewren/Pages/PageBar.h"

#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SectionScaffold.h"

#include <QAbstractButton>
#include <QHBoxLayout>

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

QSize PageBar::sizeHint() const {
    // The scaffold's strip is as wide as the bar asks; asking for more than a page is wide gives the row.
    return {wideEnough, QWidget::sizeHint().height()};
}

} // namespace Spacewren
