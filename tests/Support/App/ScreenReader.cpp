/*
 * Records Qt's accessibility events in one list for the whole process, and compares what views
 * show with what their accessibility interfaces tell. The constructor installs record as the
 * update handler, and the counting methods search the list it fills. For painted texts, a view is
 * rendered into a device that keeps only text, while an event filter on the application notes
 * which widget is being painted, so that each text is stored with its painter. The lists and the
 * current watcher are plain statics without a lock, so one reader and one render at a time may use
 * them.
 */
#include "Support/App/ScreenReader.h"

#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/SwitchToggle.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace TestSupport {

namespace {

// Static because the update handler is a plain function pointer and carries no object to store
// into. A second ScreenReader would therefore clear and share the first one's events.
std::vector<ScreenReader::Event>& recorded() {
    static std::vector<ScreenReader::Event> all;
    return all;
}

// The offscreen platform has no bridge to a desktop's accessibility bus; its generic platform
// accessibility is what `QAccessible::isActive` asks, so it is switched on there.
void setActive(bool active) {
    // There is no integration before the application object exists; then nothing is switched and
    // no error is raised.
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    if (QPlatformAccessibility* accessibility = integration ? integration->accessibility() : nullptr) {
        accessibility->setActive(active);
    }
}

} // namespace

ScreenReader::ScreenReader() {
    recorded().clear();
    // The handler goes in before accessibility is switched on, so events sent by the switch itself
    // are recorded too.
    previous_ = QAccessible::installUpdateHandler(&ScreenReader::record);
    setActive(true);
}

ScreenReader::~ScreenReader() {
    // Undone in reverse order: sending is switched off first, then the earlier handler comes back,
    // then the list is emptied. References taken from events() still point at the list but see it
    // empty.
    setActive(false);
    QAccessible::installUpdateHandler(previous_);
    recorded().clear();
}

// The reference is to the live list, so it changes with the next event; copy it to compare before
// and after.
const std::vector<ScreenReader::Event>& ScreenReader::events() {
    return recorded();
}

int ScreenReader::tickChanges(QObject* object, int child) {
    int count = 0;
    for (const Event& event : recorded()) {
        // Each match adds 1. With two state changes for row 2, one of its tick and one of whether
        // it is enabled, this returns 1 for row 2 and 0 for child -1.
        count += event.object == object && event.child == child && event.type == QAccessible::StateChanged &&
                 event.checkedChanged;
    }
    return count;
}

int ScreenReader::availabilityChanges(QObject* object, int child) {
    int count = 0;
    for (const Event& event : recorded()) {
        count += event.object == object && event.child == child && event.type == QAccessible::StateChanged &&
                 event.disabledChanged;
    }
    return count;
}

int ScreenReader::nameChanges(QObject* object) {
    int count = 0;
    for (const Event& event : recorded()) {
        // The child is not compared, so a name change of a row counts for its list as well.
        count += event.object == object && event.type == QAccessible::NameChanged;
    }
    return count;
}

namespace {

struct PaintedText {
    // Null when the widget has been destroyed since, or when the text was drawn before any widget
    // had a paint event.
    QPointer<QWidget> painter; // the view whose paint event drew it
    QString text;
};

std::vector<PaintedText>& painted() {
    static std::vector<PaintedText> all;
    return all;
}

// The view being painted now: paint events reach the views one after the other, each drawn whole before
// the next, so every text drawn belongs to the view that last had a paint event.
class PaintWatcher : public QObject {
  public:
    QPointer<QWidget> current;

  protected:
    // Installed on the application, the filter sees an event before the widget does, so current is
    // set by the time that widget draws. Returning false lets the event go on; returning true
    // would stop the painting.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            current = static_cast<QWidget*>(object);
        }
        return false;
    }
};

PaintWatcher*& watcher() {
    static PaintWatcher* one = nullptr;
    return one;
}

// A paint engine that keeps the texts drawn and nothing else.
class TextEngine : public QPaintEngine {
  public:
    // Claiming every feature leaves QPainter no reason to emulate one, which could turn text into
    // shapes that this engine drops.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The shapes draw nothing (the defaults turn one kind into another, and the last into the first).
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        painted().push_back({watcher() != nullptr ? watcher()->current : nullptr, item.text()});
    }
    Type type() const override { return QPaintEngine::User; }
};

// A paint device that has a size and a resolution but no pixels. The engine is mutable because
// paintEngine() is const yet has to hand out a pointer that can be changed.
class TextDevice : public QPaintDevice {
  public:
    explicit TextDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // Millimetres at 96 dots per inch: 25.4 / 96 written in whole numbers as 254 / 960. A
            // width of 960 gives 254, and 100 gives 26, rounded down.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            // The number of colours at 32 bits does not fit an int, so the largest int stands for
            // it.
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this ratio as a whole number multiplied by its fixed scale, so the bare
            // scale means 1, in step with the plain ratio above.
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    QSize size_;
    mutable TextEngine engine_;
};

// The texts `root` and the views in it paint now, each with the view that painted it.
std::vector<PaintedText> paintedTexts(QWidget* root) {
    painted().clear();
    PaintWatcher watching;
    watcher() = &watching;
    // On the application rather than on root, so that paint events of the views inside root are
    // seen as well.
    QCoreApplication::instance()->installEventFilter(&watching);
    TextDevice device(root->size());
    root->render(&device);
    // The filter and the static pointer must both go before the local watcher does, or later
    // events and draws would reach a dead object.
    QCoreApplication::instance()->removeEventFilter(&watching);
    watcher() = nullptr;
    // Hands the texts over and leaves the shared list empty for the next render.
    return std::exchange(painted(), {});
}

QString textsOf(QAccessibleInterface* item) {
    // The line breaks keep the three texts apart: a name ending in 1 and a description starting
    // with 2 must not pass for 12.
    return QStringList{item->text(QAccessible::Name), item->text(QAccessible::Description),
                       item->text(QAccessible::Value)}
        .join(QLatin1Char('\n'));
}

// What a reader is told by the view `widget` and the views around it up to `root`; a list tells its rows.
QStringList toldAround(QWidget* widget, QWidget* root) {
    QStringList told;
    // Stops after root has been asked. A widget that is not under root is followed up to its
    // top-level window.
    for (QWidget* at = widget; at != nullptr; at = at == root ? nullptr : at->parentWidget()) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(at);
        if (item == nullptr || item->state().invisible) {
            continue;
        }
        told << textsOf(item);
        // An item view paints its rows in its viewport, so the walk starts there and reaches the
        // rows one step up, at the view. Children of other widgets are not asked.
        if (qobject_cast<QAbstractItemView*>(at) != nullptr) {
            for (int i = 0; i < item->childCount(); ++i) {
                if (QAccessibleInterface* row = item->child(i)) {
                    told << textsOf(row);
                }
            }
        }
    }
    return told;
}

bool hasFigure(const QString& text) {
    // isDigit accepts decimal digits of any script, not just 0 to 9.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Whether `shown`, perhaps shortened with an ellipsis, is part of one of the `told` texts.
bool isTold(const QString& shown, const QStringList& told) {
    // A shown "Report 20…pdf" gives the pieces "Report 20" and "pdf"; a told "Report 2024.pdf"
    // holds both and matches. All pieces must be in the same told text, but their order is not
    // checked. The caller passes only texts with a digit, so the list of pieces is not empty.
    const QStringList pieces = shown.split(QChar(0x2026), Qt::SkipEmptyParts);
    return std::any_of(told.begin(), told.end(), [&](const QString& text) {
        return std::all_of(pieces.begin(), pieces.end(),
                           [&](const QString& piece) { return text.contains(piece.trimmed()); });
    });
}

QString describe(const QWidget* widget) {
    return widget == nullptr
               ? QStringLiteral("(gone)")
               : QStringLiteral("%1 \"%2\"")
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

} // namespace

QStringList ScreenReader::unheardFigures(QWidget* root) {
    QStringList missed;
    for (const PaintedText& text : paintedTexts(root)) {
        // Without a painter there is no interface to ask, so such a text is left out here, while
        // paintedFigures still lists it.
        if (!hasFigure(text.text) || text.painter == nullptr) {
            continue;
        }
        if (!isTold(text.text, toldAround(text.painter, root))) {
            missed << QStringLiteral("\"%1\" painted by %2").arg(text.text, describe(text.painter));
        }
    }
    // Rows of one list share a painter, so the same figure in several rows would otherwise be
    // reported several times.
    missed.removeDuplicates();
    return missed;
}

QStringList ScreenReader::paintedFigures(QWidget* root) {
    QStringList figures;
    for (const PaintedText& text : paintedTexts(root)) {
        if (hasFigure(text.text)) {
            figures << text.text;
        }
    }
    return figures;
}

QStringList ScreenReader::untoldStates(QWidget* root) {
    using Spacewren::ChipButton;
    using Spacewren::SwitchToggle;
    QStringList wrong;
    // Searches all levels below root, but root itself is not judged even if it is a button.
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(button);
        if (item == nullptr || item->state().invisible) {
            continue;
        }
        const QAccessible::Role role = item->role();
        const QAccessible::State state = item->state();
        // Stays empty for a button with no on or off state to show; the comparisons below are then
        // skipped.
        std::optional<bool> shown;
        if (auto* chip = qobject_cast<ChipButton*>(button)) {
            shown = chip->isOn();
        } else if (auto* toggle = qobject_cast<SwitchToggle*>(button)) {
            shown = toggle->isOn();
        } else if (auto* box = qobject_cast<Spacewren::CheckBox*>(button)) {
            // Any state other than on counts as not checked.
            shown = box->state() == Spacewren::CheckBox::State::on;
        } else if (button->isCheckable()) {
            shown = button->isChecked();
        }
        const bool reads = role == QAccessible::CheckBox || role == QAccessible::RadioButton;
        // Here shown is tested for having a value, not for being true: a chip that is off is
        // reported as well, because a plain push button cannot tell either state.
        if ((role == QAccessible::Button || role == QAccessible::PushButton) && (state.checkable || shown)) {
            wrong << QStringLiteral("a push button with a state: ") + describe(button);
        } else if (role == QAccessible::PageTab) {
            // Tabs tell their state through selected, where check boxes and radio buttons use
            // checked.
            if (!state.selectable || (shown && state.selected != *shown)) {
                wrong << QStringLiteral("a tab not telling its selection: ") + describe(button);
            }
        } else if (reads && (!state.checkable || (shown && state.checked != *shown))) {
            wrong << QStringLiteral("state told wrong: ") + describe(button) + QLatin1Char(' ') +
                         item->text(QAccessible::Name);
        }
    }
    return wrong;
}

void ScreenReader::record(QAccessibleEvent* event) {
    Event made;
    made.type = event->type();
    made.object = event->object();
    made.child = event->child();
    QAccessibleInterface* target = event->accessibleInterface();
    // A row without an object is recorded as its parent's object and its index there: the third
    // child of a list becomes the list with child 2. This is the form in which the counting
    // methods look it up.
    if (made.object == nullptr && target != nullptr && target->parent() != nullptr) {
        made.object = target->parent()->object();
        made.child = target->parent()->indexOfChild(target);
    }
    if (event->type() == QAccessible::StateChanged) {
        // changedStates() marks which states changed, not their new values, so ticking and
        // unticking both set this flag.
        made.checkedChanged = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
        made.disabledChanged = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().disabled;
    }
    recorded().push_back(made);
}

} // namespace TestSupport
