#include "Spacewren/Pages/SelectionBar.h"

#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include <QHBoxLayout>

#include <algorithm>

namespace Spacewren {

SelectionBar::SelectionBar(std::uint32_t hex, std::function<void()> onAction, QWidget* parent)
    : QWidget(parent), note_(new BarNote(QString())), dots_(new PixelDots(hexColor(hex))),
      button_(new AccentButton(QString(), hex)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(note_, 1);
    row->addStretch(0);
    row->addWidget(dots_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    dots_->hide();
    connect(button_, &QAbstractButton::clicked, this, [onAction = std::move(onAction)] {
        if (onAction) {
            onAction();
        }
    });
}

void SelectionBar::setNote(const QString& note) {
    note_->setText(note);
    // The strip is only as wide as its row asks: the note asks for its one-line width, up to 520, and wraps
    // beyond that into its two lines.
    note_->setMinimumWidth(std::min(520, note_->fontMetrics().horizontalAdvance(note) + 2));
}

void SelectionBar::setWorking(bool working) {
    dots_->setVisible(working);
}

void SelectionBar::setAction(const QString& title, bool enabled) {
    if (button_->text() != title) {
        button_->setText(title);
        button_->updateGeometry();
    }
    button_->setEnabled(enabled);
}

} // namespace Spacewren
