#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace Spacewren {

// Side-by-side segments of which one is chosen; pressing another hands its index to `onSelect`.
class SegmentedPicker : public QWidget {
    Q_OBJECT

  public:
    SegmentedPicker(const QStringList& titles, int selected, std::function<void(int)> onSelect,
                    QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return selected_; }
    const std::vector<QAbstractButton*>& segments() const { return segments_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int selected_;
    std::vector<QAbstractButton*> segments_;
};

} // namespace Spacewren
