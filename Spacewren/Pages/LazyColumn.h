#pragma once

#include <QMargins>
#include <QScrollArea>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace Spacewren {

// A vertical scroll view that builds its items only as they come near the visible area: a first batch that
// fills the view, then more each time the view is scrolled within a screen of the end. Items are built once
// and kept.
class LazyColumn : public QScrollArea {
    Q_OBJECT

  public:
    using Builder = std::function<QWidget*(int index)>;

    // `header` and `footer` (each may be null) stand before the first and after the last item.
    LazyColumn(int count, Builder build, QMargins margins, int spacing, QWidget* header = nullptr,
               QWidget* footer = nullptr, QWidget* parent = nullptr);

    int count() const { return count_; }
    int builtCount() const { return int(items_.size()); }
    // The built item `index`; null when not built yet.
    QWidget* item(int index) const;
    // Builds every item up to and including `index`.
    void buildThrough(int index);
    // Lays out what was built and brings the scroll range up to date now, not on the next event turn.
    void settle();

  signals:
    void itemsBuilt();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void fill();

    int count_;
    Builder build_;
    QVBoxLayout* column_ = nullptr;
    QWidget* footer_ = nullptr;
    std::vector<QWidget*> items_;
    bool filling_ = false;
};

// Gives a list the thin, quiet vertical scroll bar of the dark pages.
void useQuietScrollBar(QAbstractScrollArea& area);

} // namespace Spacewren
