#pragma once

class QMouseEvent;
class QWidget;

namespace Spacewren {

// A click as every clickable view takes it: the left button pressed, then released over the same target (the
// view, or one of its rows). A release elsewhere or of another button cancels it; the right button is left to
// the context menu. The view feeds its press and release events in and decides what a click does; whether an
// event is accepted stays the view's choice.
class ClickTracker {
  public:
    // Remembers whether `event` pressed the left button (a double click's second press counts as a press).
    void press(const QMouseEvent& event);
    // Whether `event` completes a click: a left press, then a left release while `overTarget`. Forgets the
    // press either way.
    bool release(const QMouseEvent& event, bool overTarget);
    // The same, over the target `widget`'s own rectangle.
    bool release(const QMouseEvent& event, const QWidget& widget);

  private:
    bool pressed_ = false;
};

} // namespace Spacewren
