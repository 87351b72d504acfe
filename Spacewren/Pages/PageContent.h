#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class QVBoxLayout;

namespace Spacewren {

// The content area of a page that shows one of several views (loading, empty, a list …). A page makes a view
// anew only when the state it shows, or the key of the list behind it, changes.
class PageContent : public QWidget {
    Q_OBJECT

  public:
    explicit PageContent(QWidget* parent = nullptr);

    // Whether the view shown is the one for `state` and `key`.
    bool shows(int state, std::optional<std::uint64_t> key) const;
    // Shows `view` for `state` and `key` in place of the last one, which goes once control returns to the
    // event loop (it may be the sender of what led here).
    void setView(QWidget* view, int state, std::optional<std::uint64_t> key);
    QWidget* view() const { return view_; }

  private:
    QVBoxLayout* layout_;
    QWidget* view_ = nullptr;
    int state_ = -1;
    std::optional<std::uint64_t> key_;
};

} // namespace Spacewren
