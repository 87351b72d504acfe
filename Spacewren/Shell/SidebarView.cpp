#include "Spacewren/Shell/SidebarView.h"

#include "Spacewren/Design/Theme.h"
#include "Spacewren/Model/AppModel.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace Spacewren {

SidebarView::SidebarView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), list_(new QListWidget(this)) {
    setFixedWidth(width);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::sidebar());
    palette.setColor(QPalette::Base, Theme::sidebar());
    palette.setColor(QPalette::Text, Theme::textSecondary());
    setPalette(palette);
    list_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 16, 10, 16);
    layout->addWidget(list_);
    for (AppSection section : sections(model_.engine().distribution())) {
        auto* item = new QListWidgetItem(title(section), list_);
        item->setData(Qt::UserRole, static_cast<int>(section));
    }
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) {
            model_.select(static_cast<AppSection>(item->data(Qt::UserRole).toInt()));
        }
    });
    connect(&model_, &AppModel::sectionChanged, this, &SidebarView::refresh);
    refresh();
}

void SidebarView::refresh() {
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(Qt::UserRole).toInt() == static_cast<int>(model_.section())) {
            const QSignalBlocker quiet(list_);
            list_->setCurrentItem(item);
        }
    }
}

} // namespace Spacewren
