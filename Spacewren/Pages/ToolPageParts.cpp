#include "Spacewren/Pages/ToolPageParts.h"

#include "Spacewren/Design/SectionScaffold.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace Spacewren {

namespace {

constexpr int noteWidthCap = 420;

} // namespace

QScrollArea* makeToolScrollArea(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 1px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 3px; "
        "min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    scroll->setWidget(content);
    return scroll;
}

void setBarNoteText(BarNote* note, const QString& text) {
    note->setText(text);
    note->setMinimumWidth(std::min(note->fontMetrics().horizontalAdvance(text) + 2, noteWidthCap));
}

QFont SmallPillButton::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace Spacewren
