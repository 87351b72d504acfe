/*
 * Lays out one row of fixed height, left to right: the optional leading widget, the section label,
 * a stretch and the formatted size.
 */
#include "Spacewren/Design/ListGroupHeader.h"

#include "Spacewren/Design/SectionLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Wrenbase/Scan/ByteFormat.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Spacewren {

ListGroupHeader::ListGroupHeader(const QString& title, std::optional<std::int64_t> bytes, QWidget* leading,
                                 QWidget* parent)
    : QWidget(parent) {
    // A plain QWidget paints no background of its own, so the Window colour set below shows only
    // while auto-fill is on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::window());
    setPalette(palette);
    setFixedHeight(34);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(12);
    if (leading != nullptr) {
        layout->addWidget(leading, 0, Qt::AlignVCenter);
    }
    layout->addWidget(new SectionLabel(title, true), 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, which keeps the size at the trailing edge.
    layout->addStretch(1);
    // The test is for presence, not value: a total of 0 still gets a label.
    if (bytes) {
        auto* size = styledLabel(
            QString::fromStdString(Wrenbase::ByteFormat::format(*bytes, Wrenbase::Locale::current())),
            systemFont(12, QFont::Medium), Theme::textTertiary());
        size->setObjectName(QStringLiteral("size"));
        layout->addWidget(size, 0, Qt::AlignVCenter);
    }
}

} // namespace Spacewren
