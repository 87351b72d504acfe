#include "Spacewren/Pages/LazyColumn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

namespace {

// Items built per step; a screen of rows at most.
constexpr int batch = 20;

} // namespace

void useQuietScrollBar(QAbstractScrollArea& area) {
    area.verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 1px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 3px; "
        "min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

LazyColumn::LazyColumn(int count, Builder build, QMargins margins, int spacing, QWidget* header,
                       QWidget* footer, QWidget* parent)
    : QScrollArea(parent), count_(std::max(count, 0)), build_(std::move(build)) {
    setFrameShape(QFrame::NoFrame);
    // The rows' controls take the focus; the column scrolls to them.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    useQuietScrollBar(*this);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(margins);
    outer->setSpacing(0);
    if (header) {
        outer->addWidget(header);
    }
    column_ = new QVBoxLayout;
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(spacing);
    outer->addLayout(column_);
    if (footer) {
        footer_ = footer;
        outer->addWidget(footer);
    }
    outer->addStretch(1);
    setWidget(content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fill(); });
    // A first batch at once, so the view is never blank while it is laid out.
    buildThrough(std::min(count_, batch) - 1);
    if (footer_ && count_ == 0) {
        footer_->setVisible(true);
    }
}

QWidget* LazyColumn::item(int index) const {
    return index >= 0 && index < builtCount() ? items_[std::size_t(index)] : nullptr;
}

void LazyColumn::buildThrough(int index) {
    index = std::min(index, count_ - 1);
    if (index < builtCount()) {
        return;
    }
    while (builtCount() <= index) {
        QWidget* widget = build_(builtCount());
        items_.push_back(widget);
        column_->addWidget(widget);
        // Shown at once, so that the layout places it now rather than after the next event turn.
        widget->show();
    }
    // The footer follows the last item, so it waits until every item is there.
    if (footer_) {
        footer_->setVisible(builtCount() >= count_);
    }
    emit itemsBuilt();
}

void LazyColumn::settle() {
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(widget(), &request);
}

void LazyColumn::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fill();
}

void LazyColumn::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    fill();
}

void LazyColumn::fill() {
    if (filling_ || builtCount() >= count_) {
        return;
    }
    filling_ = true;
    // Build while the end of what is built lies less than a screen below the visible area.
    const int visibleBottom = verticalScrollBar()->value() + viewport()->height();
    while (builtCount() < count_ && widget()->sizeHint().height() < visibleBottom + viewport()->height()) {
        buildThrough(builtCount() + batch - 1);
    }
    filling_ = false;
}

} // namespace Spacewren
