#include "Spacewren/Design/RowFocusGroup.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace Spacewren {

namespace {

QScrollArea* scrollAreaOf(QWidget* row) {
    for (QWidget* parent = row->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            return scroll;
        }
    }
    return nullptr;
}

// As many rows as the list shows at once, less one, as a painted list pages.
int pageOf(QWidget* row) {
    QScrollArea* scroll = scrollAreaOf(row);
    if (scroll == nullptr || row->height() <= 0) {
        return 1;
    }
    return std::max(1, scroll->viewport()->height() / row->height() - 1);
}

} // namespace

RowFocusGroup::RowFocusGroup(std::function<void(QWidget*)> activate, QObject* parent)
    : QObject(parent), activate_(std::move(activate)) {}

void RowFocusGroup::setRows(std::vector<QWidget*> rows) {
    for (const auto& row : rows_) {
        if (row) {
            row->removeEventFilter(this);
        }
    }
    rows_.assign(rows.begin(), rows.end());
    // Every row stays in the Tab order where the page put it; only the current one takes Tab (see
    // setCurrent).
    for (QWidget* row : rows) {
        row->installEventFilter(this);
    }
    setCurrent(current_);
}

std::vector<QWidget*> RowFocusGroup::shownRows() const {
    std::vector<QWidget*> shown;
    for (const auto& row : rows_) {
        if (row && !row->isHidden()) {
            shown.push_back(row);
        }
    }
    return shown;
}

void RowFocusGroup::setCurrent(QWidget* row) {
    const std::vector<QWidget*> shown = shownRows();
    const bool known = row != nullptr && std::find(shown.begin(), shown.end(), row) != shown.end();
    current_ = known ? row : (shown.empty() ? nullptr : shown.front());
    // Tab and Shift+Tab find the current row itself, so the focus lands there in one step: moved on from
    // another row inside its focus-in, a reader would be told that other row last.
    for (const auto& each : rows_) {
        if (each) {
            each->setFocusPolicy(each == current_ ? Qt::TabFocus : Qt::NoFocus);
        }
    }
}

QWidget* RowFocusGroup::firstRow() const {
    return rows_.empty() ? nullptr : rows_.front().data();
}

QWidget* RowFocusGroup::lastRow() const {
    return rows_.empty() ? nullptr : rows_.back().data();
}

QWidget* RowFocusGroup::current() const {
    return current_;
}

bool RowFocusGroup::focusCurrent() {
    setCurrent(current_);
    if (current_ == nullptr) {
        return false;
    }
    move(current_);
    return true;
}

void RowFocusGroup::move(QWidget* row) {
    setCurrent(row);
    if (QScrollArea* scroll = scrollAreaOf(row)) {
        scroll->ensureWidgetVisible(row, 0, 0);
    }
    row->setFocus(Qt::TabFocusReason);
}

void RowFocusGroup::leave(QWidget* from, bool forward) {
    // The first control past the rows in that direction.
    const auto isRow = [this](QWidget* widget) {
        return std::any_of(rows_.begin(), rows_.end(), [widget](const auto& row) { return row == widget; });
    };
    QWidget* widget = from;
    do {
        widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (!isRow(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
            widget->isEnabled() && widget->window() == from->window()) {
            widget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (widget != from);
}

bool RowFocusGroup::eventFilter(QObject* watched, QEvent* event) {
    auto* row = static_cast<QWidget*>(watched);
    // A row given the focus some other way (a reader's "focus this") is the one Tab comes back to.
    if (event->type() == QEvent::FocusIn) {
        if (row != current_) {
            setCurrent(row);
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Tab leaves the rows at once, as it leaves a list.
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        leave(lastRow(), !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (key->key() == Qt::Key_Backtab) {
        leave(firstRow(), false);
        return true;
    }
    if (key->modifiers() & ~Qt::KeypadModifier) {
        return QObject::eventFilter(watched, event);
    }
    const std::vector<QWidget*> shown = shownRows();
    const auto at = std::find(shown.begin(), shown.end(), watched);
    if (at == shown.end()) {
        return QObject::eventFilter(watched, event);
    }
    const int index = static_cast<int>(at - shown.begin());
    const int last = static_cast<int>(shown.size()) - 1;
    const int page = pageOf(*at);
    int next = -1;
    switch (key->key()) {
    case Qt::Key_Up:
        next = std::max(0, index - 1);
        break;
    case Qt::Key_Down:
        next = std::min(last, index + 1);
        break;
    case Qt::Key_PageUp:
        next = std::max(0, index - page);
        break;
    case Qt::Key_PageDown:
        next = std::min(last, index + page);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        if (activate_) {
            activate_(*at);
        }
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
    move(shown[static_cast<std::size_t>(next)]);
    return true;
}

} // namespace Spacewren
