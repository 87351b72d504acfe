#include "Spacewren/Shell/MenuBarView.h"

#include "Spacewren/Design/BrandLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/AppModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren {

MenuBarView::MenuBarView(AppModel& model, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), model_(model), onOpen_(std::move(onOpen)),
      free_(styledLabel({}, systemFont(26, QFont::DemiBold), Theme::text())) {
    setFixedWidth(width);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::window());
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(new BrandLabel(20, 13.5, 9));
    layout->addWidget(free_);
    auto* open = new PillButton(tr("Open Spacewren"));
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (onOpen_) {
            onOpen_();
        }
    });
    layout->addWidget(open, 0, Qt::AlignRight);
    connect(&model_, &AppModel::volumeChanged, this, &MenuBarView::refresh);
    refresh();
}

void MenuBarView::refresh() {
    free_->setText(AppModel::formatBytes(model_.volume().availableBytes));
}

} // namespace Spacewren
