#include "Spacewren/Pages/ListPageBody.h"

#include "Spacewren/Design/ScanStoppedState.h"

#include <QStackedLayout>

namespace Spacewren {

ListPageBody::ListPageBody(QWidget* list, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), list_(list) {
    stack_->addWidget(list_);
}

void ListPageBody::show(int state, const std::function<QWidget*()>& make) {
    if (state == state_) {
        return;
    }
    state_ = state;
    if (view_ != nullptr) {
        // The old view may be the one whose button led here (Rescan): it goes once its signal has returned.
        stack_->removeWidget(view_);
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
    }
    if (!make) {
        stack_->setCurrentWidget(list_);
        return;
    }
    view_ = make();
    stack_->addWidget(view_);
    stack_->setCurrentWidget(view_);
}

void ListPageBody::setWorking(bool working) {
    if (auto* stopped = qobject_cast<ScanStoppedState*>(view_)) {
        stopped->setWorking(working);
    }
}

} // namespace Spacewren
