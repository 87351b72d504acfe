/*
 * Keeps one horizontal row in which the dots divide the secondary buttons from the main ones: main
 * buttons are appended, secondary ones inserted just before the dots.
 */
#include "Spacewren/Design/PageBar.h"

#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SectionScaffold.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace Spacewren {

namespace {

// A fixed policy holds the button at its size hint, so a shortage of width falls on the note.
void keepWhole(QAbstractButton* button) {
    QSizePolicy policy = button->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    button->setSizePolicy(policy);
}

} // namespace

PageBar::PageBar(const QString& note, const QColor& dotsColor, QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)), note_(new BarNote(note)),
      dots_(new PixelDots(dotsColor)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    layout_->addWidget(note_, 0, Qt::AlignVCenter);
    layout_->addStretch(1);
    layout_->addWidget(dots_, 0, Qt::AlignVCenter);
    // A hidden widget takes no room in the layout, so an idle bar shows no gap.
    dots_->setVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PageBar::setNote(const QString& text) {
    if (note_->text() != text) {
        note_->setText(text);
        note_->updateGeometry();
    }
}

void PageBar::setWorking(bool working) {
    dots_->setVisible(working);
}

void PageBar::addButton(QAbstractButton* button) {
    keepWhole(button);
    layout_->addWidget(button, 0, Qt::AlignVCenter);
}

void PageBar::addButtonBeforeDots(QAbstractButton* button) {
    keepWhole(button);
    // The dots' index is looked up each time because earlier insertions move it; inserting there
    // keeps buttons in call order.
    layout_->insertWidget(layout_->indexOf(dots_), button, 0, Qt::AlignVCenter);
}

} // namespace Spacewren
