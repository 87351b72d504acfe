#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

class QWidget;

namespace Spacewren::ShellParts {

// A 1-pt line in the divider colour.
QWidget* divider();
// `content` with space around it.
QWidget* padded(QWidget* content, int left, int top, int right, int bottom);
// A byte count in the current locale.
QString sizeText(std::int64_t bytes);
// The small upper-case captions: 10.5-pt semibold, tracked 0.7.
QFont capsFont();

} // namespace Spacewren::ShellParts
