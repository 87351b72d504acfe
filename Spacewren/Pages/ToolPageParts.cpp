/*
 * Builds the pieces that tool pages share: the scaffold frame, a holder without margins and a
 * scroll area with its own slim bar. Widgets are made without a parent and get one when a layout
 * or scroll area takes them, so a caller must place what it receives.
 */
#include "Spacewren/Pages/ToolPageParts.h"

#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"

#include <QVBoxLayout>

#include <QScrollArea>
#include <QScrollBar>

namespace Spacewren {

SectionScaffold* installScaffold(QWidget* page, AppSection section, QWidget* content, QWidget* bar,
                                 int burst) {
    auto* scaffold = new SectionScaffold(section, std::nullopt, 0, std::nullopt, false, burst, content, bar);
    // `page` must not have a layout yet, because Qt refuses a second one on the same widget.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    return scaffold;
}

QVBoxLayout* makeHolder(QWidget*& holder) {
    // Overwrites the caller's pointer without deleting what it pointed to.
    holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QScrollArea* makeToolScrollArea(QWidget* content) {
    auto* scroll = new QScrollArea;
    // The controls inside take the focus; the area scrolls to them.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content follows the viewport's width. With the horizontal bar off, content with a wider
    // minimum would be cut at the side.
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

QFont SmallPillButton::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace Spacewren
