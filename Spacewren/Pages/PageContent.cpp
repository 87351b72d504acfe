/*
 * Keeps one view in a margin-free layout with the state and key it was made for.
 */
#include "Spacewren/Pages/PageContent.h"

#include <QVBoxLayout>

namespace Spacewren {

PageContent::PageContent(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
}

bool PageContent::shows(int state, std::optional<std::uint64_t> key) const {
    return view_ && state == state_ && key == key_;
}

void PageContent::setView(QWidget* view, int state, std::optional<std::uint64_t> key) {
    if (view_) {
        // Hidden at once, since the deferred deletion would leave it beside the new view.
        view_->hide();
        view_->deleteLater();
    }
    view_ = view;
    state_ = state;
    key_ = key;
    layout_->addWidget(view_);
}

} // namespace Spacewren
