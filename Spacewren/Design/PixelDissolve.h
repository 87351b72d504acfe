#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace Spacewren {

// The progress at which each cell of a `cols` × `rows` grid vanishes, row-major from the top row: a
// left-to-right sweep over [0, 0.55) plus up to 0.45 of noise. Cached per grid size for the life of the
// process (emptied whole past 32 sizes); safe from any thread.
std::shared_ptr<const std::vector<double>> dissolveThresholds(int cols, int rows);

// The grid over a view of `size`: ceil(width ÷ cell) columns by ceil(height ÷ cell) rows; the last column and
// row may reach past the view's edge.
QSize dissolveGrid(QSizeF size, double cell);

// How many grid sizes the cache holds now.
std::size_t dissolveThresholdCacheSize();

// Paints `content` (of `size` points) dissolved to `progress`: only cells whose threshold is at least
// 1.06 × progress stay, and the cells that have just vanished glow in `hex` mixed toward white. With a
// progress of 0.001 or less, or with reduced motion, the content is drawn whole.
void paintDissolved(QPainter& painter, const QPixmap& content, QSizeF size, double progress, double cell,
                    std::uint32_t hex, bool reduceMotion);

// A view falling apart into square cells: a snapshot of a widget, masked cell by cell as `progress` runs from
// 0 (intact) to 1 (gone). It stands in the widget's place while it plays.
class PixelDissolve : public QWidget {
    Q_OBJECT

  public:
    PixelDissolve(const QPixmap& content, double cell, std::uint32_t hex, QWidget* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);

    // Hides `target` and plays its removal over `seconds`; `done` runs at the end (at once with reduced
    // motion, where no dissolve is shown).
    static void remove(QWidget* target, double cell, std::uint32_t hex, double seconds = 0.45,
                       std::function<void()> done = {});
    // Plays the dissolve backwards over a hidden `target`, then shows it.
    static void insert(QWidget* target, double cell, std::uint32_t hex, double seconds = 0.45,
                       std::function<void()> done = {});

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static void play(QWidget* target, double cell, std::uint32_t hex, double seconds, bool removing,
                     std::function<void()> done);

    QPixmap content_;
    double cell_;
    std::uint32_t hex_;
    double progress_ = 0;
};

} // namespace Spacewren
