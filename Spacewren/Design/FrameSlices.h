#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace Spacewren {

// Main-thread work too long for one frame, done in slices: `step` is called again and again, each call a
// small bounded piece, until it answers that nothing is left; a slice ends once its time is up, and the next
// one comes on a later turn of the event loop, so that input and paints come in between. The first slice runs
// at once: work that fits in one slice is done before `start` returns.
class FrameSlices : public QObject {
  public:
    // One piece of the work; answers true once nothing is left.
    using Step = std::function<bool()>;

    explicit FrameSlices(QObject* parent = nullptr) : QObject(parent) {}

    // Drops the work under way, if any, and starts `step`; `done` runs after its last piece.
    void start(Step step, std::function<void()> done = {});
    // Drops the work under way; its `done` never runs.
    void stop();
    // True from `start` until `done` has run (or the work was dropped).
    bool isRunning() const { return step_ != nullptr; }

    // The time one slice may take: well within a 60 Hz frame, with room for the paint that follows.
    static constexpr int sliceMs = 4;

  private:
    void slice(std::uint64_t generation, bool first);
    void finish();

    std::shared_ptr<Step> step_;
    std::function<void()> done_;
    std::uint64_t generation_ = 0;
};

} // namespace Spacewren
