#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

namespace Spacewren {

// One point of the welcome page: a small cell glyph beside a title and a line of explanation.
class FeatureRow : public QWidget {
    Q_OBJECT

  public:
    FeatureRow(const std::string& symbol, std::uint32_t hex, const QString& title, const QString& text,
               QWidget* parent = nullptr);
};

} // namespace Spacewren
