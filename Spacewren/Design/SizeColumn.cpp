/*
 * Formats a byte count for the current locale once, at construction, and shows it at a fixed
 * width, so the sizes of stacked rows line up whatever their length.
 */
#include "Spacewren/Design/SizeColumn.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Wrenbase/Scan/ByteFormat.h"

namespace Spacewren {

SizeColumn::SizeColumn(std::int64_t bytes, QWidget* parent)
    : QLabel(QString::fromStdString(Wrenbase::ByteFormat::format(bytes, Wrenbase::Locale::current())),
             parent) {
    setFont(systemFont(14));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::text());
    setPalette(palette);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFixedWidth(72);
}

} // namespace Spacewren
