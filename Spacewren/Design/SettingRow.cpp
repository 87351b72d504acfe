#include "Spacewren/Design/SettingRow.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace Spacewren {

SettingRow::SettingRow(const QString& label, std::optional<double> minHeight, QWidget* control,
                       QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(label, systemFont(14), Theme::text()), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (control != nullptr) {
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    if (minHeight) {
        setMinimumHeight(static_cast<int>(std::ceil(*minHeight)));
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace Spacewren
