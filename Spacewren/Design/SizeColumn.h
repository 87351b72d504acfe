#pragma once

#include <QLabel>

#include <cstdint>

namespace Spacewren {

// A size as a row shows it: right-aligned in a 72-pt column.
class SizeColumn : public QLabel {
    Q_OBJECT

  public:
    explicit SizeColumn(std::int64_t bytes, QWidget* parent = nullptr);
};

} // namespace Spacewren
