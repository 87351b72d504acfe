#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

namespace Spacewren {

// The heading of a list group: a leading view (the candidate lists put the group's check box there), the
// group's title and its total size (none: no size shown), on the window colour.
class ListGroupHeader : public QWidget {
    Q_OBJECT

  public:
    ListGroupHeader(const QString& title, std::optional<std::int64_t> bytes, QWidget* leading,
                    QWidget* parent = nullptr);
};

} // namespace Spacewren
