/*
 * Plays a pixel dissolve on list rows in both directions. A leaving row is a placeholder that
 * paints a snapshot more and more dissolved and deletes itself at the end; an arriving row is the
 * real widget under a temporary effect whose progress runs from 1 down to 0. Both draw through
 * paintDissolved, take their pace from a Transition and skip the motion when animations are
 * suppressed.
 */
#include "Spacewren/Design/RowDissolve.h"

#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelDissolve.h"

#include <QBoxLayout>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Spacewren {

namespace {

// Draws whatever it is set on dissolved to `progress`.
class DissolveEffect : public QGraphicsEffect {
  public:
    DissolveEffect(double cell, std::uint32_t hex, bool reduceMotion, QObject* parent)
        : QGraphicsEffect(parent), cell_(cell), hex_(hex), reduceMotion_(reduceMotion) {}

    void setProgress(double progress) {
        progress_ = progress;
        update();
    }

  protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        painter->save();
        // After this shift the drawing starts at the origin, with its size in logical units: 200
        // pixels at a ratio of 2 make 100.
        painter->translate(offset);
        paintDissolved(*painter, source, QSizeF(source.size()) / source.devicePixelRatioF(), progress_, cell_,
                       hex_, reduceMotion_);
        painter->restore();
    }

  private:
    double cell_;
    std::uint32_t hex_;
    bool reduceMotion_;
    // Fully dissolved at first, so an arriving row is not seen whole before its motion starts.
    double progress_ = 1;
};

} // namespace

LeavingRow::LeavingRow(const QPixmap& snapshot, double cell, std::uint32_t hex, bool closes, QWidget* parent)
    : QWidget(parent), snapshot_(snapshot), size_(snapshot.deviceIndependentSize().toSize()), cell_(cell),
      hex_(hex), closes_(closes), transition_(this, 0, [this](double value) {
          if (closes_) {
              // A row 40 high is 30 high at value 0.25; past 1 the height stays at zero.
              setFixedHeight(static_cast<int>(std::lround(size_.height() * std::max(0.0, 1 - value))));
          }
          update();
          // Reaching 1 is not enough: a motion that is still running must not lose its row early.
          if (value >= 1 && !transition_.isRunning()) {
              hide();
              deleteLater();
          }
      }) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (closes_) {
        setFixedHeight(size_.height());
    }
}

LeavingRow* LeavingRow::leave(QBoxLayout* layout, int index, const QPixmap& snapshot, double cell,
                              std::uint32_t hex, const Timing& timing) {
    QWidget* host = layout->parentWidget();
    // Callers get null when there is nothing to play, and otherwise a row that deletes itself, so
    // the plain pointer must not be used past the motion.
    if (host == nullptr || Motion::animationsSuppressed(host) || snapshot.isNull()) {
        return nullptr;
    }
    auto* row = new LeavingRow(snapshot, cell, hex, true, host);
    layout->insertWidget(index, row);
    row->start(timing);
    return row;
}

LeavingRow* LeavingRow::leaveOver(QWidget* parent, const QRect& geometry, const QPixmap& snapshot,
                                  double cell, std::uint32_t hex, const Timing& timing) {
    if (parent == nullptr || Motion::animationsSuppressed(parent) || snapshot.isNull()) {
        return nullptr;
    }
    // With closes false the widget keeps the geometry given here, and only its painted cells
    // change.
    auto* row = new LeavingRow(snapshot, cell, hex, false, parent);
    row->setGeometry(geometry);
    row->show();
    row->raise();
    row->start(timing);
    return row;
}

void LeavingRow::start(const Timing& timing) {
    transition_.animate(1, timing);
}

QSize LeavingRow::sizeHint() const {
    // A closing row reports its current height, so the layout follows it as it shrinks.
    return {size_.width(), closes_ ? height() : size_.height()};
}

void LeavingRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The snapshot is painted at full size, so a closing row cuts it off at its bottom edge.
    painter.setClipRect(rect());
    paintDissolved(painter, snapshot_, QSizeF(size_), std::clamp(progress(), 0.0, 1.0), cell_, hex_,
                   Motion::reduceMotion(this));
}

void dissolveIn(QWidget* row, double cell, std::uint32_t hex, const Timing& timing) {
    if (Motion::animationsSuppressed(row) || timing.length() <= 0) {
        return;
    }
    auto* effect = new DissolveEffect(cell, hex, Motion::reduceMotion(row), row);
    row->setGraphicsEffect(effect);
    // The limits are saved, and the target height worked out from them, before both are zeroed: a
    // hint of 30 with a minimum of 44 opens to 44.
    const int minimum = row->minimumHeight();
    const int maximum = row->maximumHeight();
    const int height = std::min(maximum, std::max(minimum, row->sizeHint().height()));
    row->setMinimumHeight(0);
    row->setMaximumHeight(0);
    QPointer<QWidget> guarded(row);
    auto* transition = new Transition(row, 0, [guarded, effect, height](double value) {
        if (!guarded) {
            return;
        }
        effect->setProgress(std::clamp(1 - value, 0.0, 1.0));
        guarded->setMaximumHeight(static_cast<int>(std::lround(height * std::clamp(value, 0.0, 1.0))));
    });
    // Once in, the row is itself again: no effect and no cap on its height.
    QObject::connect(transition, &Transition::finished, row, [guarded, transition, minimum, maximum] {
        if (guarded) {
            guarded->setGraphicsEffect(nullptr);
            guarded->setMinimumHeight(minimum);
            guarded->setMaximumHeight(maximum);
        }
        transition->deleteLater();
    });
    transition->animate(1, timing);
}

} // namespace Spacewren
