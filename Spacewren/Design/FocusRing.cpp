/*
 * Keeps a ring around the focused control by watching the whole application's events. Whether the
 * ring shows is a property on each top-level window, switched by key and mouse presses through
 * setShown(). The ring's place is not stored as truth anywhere: computeRing() derives it afresh
 * from the window's focus widget, and a per-window Overlay compares the result with what it last
 * drew and repaints on a difference. install() must run once the QApplication exists, as the event
 * filter and focus connection hang on it.
 */
#include "Spacewren/Design/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace Spacewren::FocusRing {

namespace {

// Dynamic properties carry the state, so no table of windows or widgets has to be kept and cleaned
// up. An unset property reads as false, which means hidden.
constexpr const char* shownProperty = "spacewrenFocusRingShown";
constexpr const char* radiusProperty = "spacewrenFocusRingRadius";

// Keys that act on the focused control: they are held back while the ring is hidden.
bool activates(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// A modifier pressed by itself does not bring up the ring, so holding Control for a mouse click
// leaves it hidden.
bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_unknown;
}

// A window the ring can show in: not a menu, tooltip or other popup.
QWidget* ringWindow(const QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    QWidget* window = widget->window();
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip ? nullptr : window;
}

// Both rectangles are in window coordinates; rect is the outer edge of the stroke and clip limits
// where it may be painted.
struct Ring {
    QRect rect;
    QRect clip;
    double radius = 6;
};

std::optional<Ring> computeRing(const QWidget* window) {
    // The window's own focus child, so that a window drawn while another is active shows its ring too.
    QWidget* focus = window == nullptr ? nullptr : window->focusWidget();
    // The flag is read from the window itself, so a ring needs both a visible focus widget in this
    // window and earlier keyboard use there.
    if (window == nullptr || focus == nullptr || focus->window() != window || !focus->isVisible() ||
        !window->property(shownProperty).toBool()) {
        return std::nullopt;
    }
    Ring ring;
    ring.clip = window->rect();
    // Nothing outside the scrolled area a control sits in.
    for (QWidget* ancestor = focus->parentWidget(); ancestor != nullptr && ancestor != window;
         ancestor = ancestor->parentWidget()) {
        // An ancestor that is the viewport of its parent scroll area cuts the clip down. Nested
        // scroll areas each cut it further, since the loop goes on up to the window.
        auto* area = qobject_cast<QAbstractScrollArea*>(ancestor->parentWidget());
        if (area != nullptr && area->viewport() == ancestor) {
            ring.clip &= QRect(ancestor->mapTo(window, QPoint(0, 0)), ancestor->size());
        }
    }
    const QVariant radius = focus->property(radiusProperty);
    ring.radius = radius.isValid() ? radius.toDouble() : 6;
    auto* view = qobject_cast<QAbstractItemView*>(focus);
    if (view != nullptr && view->currentIndex().isValid()) {
        // The current row, inside its own rectangle: rows lie edge to edge.
        const QRect row = view->visualRect(view->currentIndex());
        QWidget* viewport = view->viewport();
        // Pulled in by one pixel: a row of 200 by 28 at (40, 100) gives a ring of 198 by 26 at
        // (41, 101). A ring outside the row would run over its neighbours.
        ring.rect = QRect(viewport->mapTo(window, row.topLeft()), row.size()).adjusted(1, 1, -1, -1);
        ring.clip &= QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
        ring.radius = radius.isValid() ? radius.toDouble() : 8;
    } else {
        // Other controls get the ring three pixels outside: 80 by 24 at (10, 10) becomes 86 by 30
        // at (7, 7).
        ring.rect = QRect(focus->mapTo(window, QPoint(0, 0)), focus->size()).adjusted(-3, -3, 3, 3);
    }
    // A control scrolled wholly out of its area has no ring, rather than one with nothing visible.
    if (!ring.clip.intersects(ring.rect)) {
        return std::nullopt;
    }
    return ring;
}

// Paints the ring of its window, above everything else in it.
class Overlay : public QWidget {
  public:
    // A child of the window, which owns it, covering its full area. It must let mouse events
    // through and refuse focus, or it would block the controls beneath and become the focus it is
    // meant to mark.
    explicit Overlay(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("spacewrenFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
    }

    void refresh() {
        QWidget* window = parentWidget();
        if (geometry() != window->rect()) {
            setGeometry(window->rect());
        }
        const std::optional<Ring> next = computeRing(window);
        // Stopping when nothing moved is essential. Repainting this see-through overlay also
        // repaints the widgets under it, their Paint events lead back here through the Watcher,
        // and without this test each repaint would ask for another.
        const bool same = next.has_value() == ring_.has_value() &&
                          (!next || (next->rect == ring_->rect && next->clip == ring_->clip));
        if (same) {
            return;
        }
        if (ring_) {
            // The old ring's area is marked before ring_ is replaced, otherwise its traces would
            // stay on screen. The two extra pixels take in the antialiased edge.
            update(ring_->rect.adjusted(-2, -2, 2, 2));
        }
        ring_ = next;
        if (ring_) {
            // A child added to a window that is already on screen starts hidden. The overlay then
            // stays visible when the ring goes away and simply paints nothing.
            if (!isVisible()) {
                show();
            }
            // Later children are stacked higher, so the last one is already on top and needs no
            // raise().
            if (window->children().constLast() != this) {
                raise();
            }
            update(ring_->rect.adjusted(-2, -2, 2, 2));
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!ring_) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setClipRect(ring_->clip);
        painter.setPen(QPen(color(), FocusRing::width));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so moving the path in by half the width, 1 for a width
        // of 2, keeps the stroke inside rect.
        const double half = FocusRing::width / 2.0;
        painter.drawRoundedRect(QRectF(ring_->rect).adjusted(half, half, -half, -half), ring_->radius,
                                ring_->radius);
    }

  private:
    std::optional<Ring> ring_;
};

Overlay* overlayOf(QWidget* window, bool make) {
    if (window == nullptr) {
        return nullptr;
    }
    // Overlay has no Q_OBJECT, so findChild() matches a direct child widget by name alone. The
    // name must equal the one set in the constructor and belong to no other child of the window.
    Overlay* overlay =
        window->findChild<Overlay*>(QStringLiteral("spacewrenFocusRing"), Qt::FindDirectChildrenOnly);
    if (overlay == nullptr && make) {
        overlay = new Overlay(window);
    }
    return overlay;
}

void refresh(QWidget* window) {
    // An overlay is created when the ring first has to show. With the flag off, an existing one is
    // still refreshed, which is how a ring is erased.
    if (Overlay* overlay = overlayOf(window, window != nullptr && window->property(shownProperty).toBool())) {
        overlay->refresh();
    }
}

// Watches every key, press and move in the application: keys show the ring, presses hide it, and whatever
// moves or repaints the focused control moves the ring with it.
class Watcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Installed on the application, so it runs before the receiving widget sees the event;
    // returning true keeps the event from that widget.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!object->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(object);
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            QWidget* window = ringWindow(widget);
            if (window == nullptr || isModifier(key) || dynamic_cast<Overlay*>(widget) != nullptr) {
                return false;
            }
            // Must be read before setShown() changes it, since the test below asks whether this
            // key found the ring hidden. Tab on a hidden ring shows it and still moves the focus;
            // Space shows it and stops here.
            const bool wasShown = window->property(shownProperty).toBool();
            setShown(window, true);
            // The first key on a hidden focus only shows where it is; text fields take their typing.
            if (!wasShown && activates(key) && !widget->testAttribute(Qt::WA_InputMethodEnabled)) {
                return true;
            }
            // Return presses the focused button too, as Space does.
            auto* button = qobject_cast<QAbstractButton*>(widget);
            // QPushButton is left to its own handling of Return. For other buttons the key is
            // consumed after the click, so it does not also reach a dialog's default button.
            if (button != nullptr && qobject_cast<QPushButton*>(widget) == nullptr &&
                (key == Qt::Key_Return || key == Qt::Key_Enter) && widget->hasFocus() &&
                button->isEnabled()) {
                button->click();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (QWidget* window = ringWindow(widget);
                window != nullptr && window->property(shownProperty).toBool()) {
                setShown(window, false);
            }
            return false;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // Scrolling, or a change of current row in a list, moves the ring without moving the
        // focused widget; the repaint it causes is the sign that is followed.
        case QEvent::Paint:
        case QEvent::ZOrderChange:
            follow(widget);
            return false;
        default:
            return false;
        }
    }

  private:
    // Moves the ring when `widget` is the focused control, its viewport, one of its ancestors or the window.
    static void follow(QWidget* widget) {
        // The overlay's own events are ignored, since its resizing, raising and painting would
        // otherwise call back into its refresh.
        if (dynamic_cast<Overlay*>(widget) != nullptr) {
            return;
        }
        QWidget* window = widget->window();
        QWidget* focus = window->focusWidget();
        if (focus == nullptr || !window->property(shownProperty).toBool()) {
            return;
        }
        if (widget == focus || widget->isAncestorOf(focus) ||
            (widget->parentWidget() == focus && qobject_cast<QAbstractScrollArea*>(focus) != nullptr) ||
            (widget->parentWidget() == window && widget != focus)) {
            refresh(window);
        }
    }
};

} // namespace

void install() {
    // The QPointer clears itself when the watcher is deleted along with the application, so a
    // second call does nothing while one lives, and a later application can install again.
    static QPointer<Watcher> watcher;
    if (watcher != nullptr || qApp == nullptr) {
        return;
    }
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
    QObject::connect(qApp, &QApplication::focusChanged, watcher, [](QWidget* old, QWidget* now) {
        if (old != nullptr) {
            refresh(old->window());
        }
        // When focus moves within one window, the refresh above has already covered it. The second
        // is for a move to another window or from no focus at all.
        if (now != nullptr && (old == nullptr || now->window() != old->window())) {
            refresh(now->window());
        }
    });
}

bool isShown(const QWidget* widget) {
    const QWidget* window = ringWindow(widget);
    return window != nullptr && window->property(shownProperty).toBool();
}

void setShown(QWidget* widget, bool shown) {
    QWidget* window = ringWindow(widget);
    if (window == nullptr || window->property(shownProperty).toBool() == shown) {
        return;
    }
    // Set before the refresh, because both the creation of the overlay and computeRing() read the
    // property.
    window->setProperty(shownProperty, shown);
    refresh(window);
}

QColor color() {
    // The Active group is named explicitly, so the ring keeps its colour in a window that is not
    // active.
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

std::optional<QRect> ringRect(const QWidget* window) {
    const std::optional<Ring> ring = computeRing(window);
    if (!ring) {
        return std::nullopt;
    }
    // Cut to the clip, so a half-scrolled control yields the visible part of its ring.
    return ring->rect & ring->clip;
}

void setRadius(QWidget* widget, double radius) {
    // Stores the value and asks for no repaint; computeRing() reads it the next time it runs.
    widget->setProperty(radiusProperty, radius);
}

} // namespace Spacewren::FocusRing
