#include "Spacewren/Design/AccessibleRows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace Spacewren {

namespace {

constexpr const char* hiddenProperty = "spacewrenHiddenFromAccessibility";

constexpr const char* tabProperty = "spacewrenAccessibleTab";

constexpr const char* groupProperty = "spacewrenAccessibleGroup";

constexpr const char* popUpProperty = "spacewrenAccessiblePopUp";
constexpr const char* statusProperty = "spacewrenAccessibleStatus";
constexpr const char* noticeProperty = "spacewrenAccessibleNotice";

QHash<const QObject*, AccessibleRowSource>& sources() {
    static QHash<const QObject*, AccessibleRowSource> all;
    return all;
}

// A button with a state of its own: an on/off switch or one choice of several.
struct StateSource {
    enum class Kind { toggle, choice };
    Kind kind = Kind::toggle;
    std::function<bool()> isOn;
};

QHash<const QObject*, StateSource>& stateButtons() {
    static QHash<const QObject*, StateSource> all;
    return all;
}

QHash<const QObject*, AccessibleValueSource>& spinSources() {
    static QHash<const QObject*, AccessibleValueSource> all;
    return all;
}

QString stateText(CheckBox::State state) {
    switch (state) {
    case CheckBox::State::on:
        return CheckBox::tr("checked", "Check box accessibility value");
    case CheckBox::State::off:
        return CheckBox::tr("unchecked", "Check box accessibility value");
    case CheckBox::State::mixed:
        return CheckBox::tr("mixed", "Check box accessibility value: partly selected");
    }
    return {};
}

// The name, description and value a row tells; nothing of its own for any other text.
std::optional<QString> rowText(const AccessibleRow& row, QAccessible::Text kind) {
    switch (kind) {
    case QAccessible::Name:
        return row.name;
    case QAccessible::Description:
        return row.description;
    case QAccessible::Value:
        return row.kind == AccessibleRow::Kind::checkBox ? stateText(row.state) : QString();
    default:
        return std::nullopt;
    }
}

QAccessible::State checkState(QAccessible::State state, CheckBox::State box) {
    state.checkable = true;
    state.checked = box == CheckBox::State::on;
    state.checkStateMixed = box == CheckBox::State::mixed;
    return state;
}

QAccessible::Role roleOf(AccessibleRow::Kind kind) {
    switch (kind) {
    case AccessibleRow::Kind::checkBox:
        return QAccessible::CheckBox;
    case AccessibleRow::Kind::button:
        return QAccessible::Button;
    case AccessibleRow::Kind::item:
        return QAccessible::ListItem;
    case AccessibleRow::Kind::text:
        return QAccessible::StaticText;
    }
    return QAccessible::StaticText;
}

// The state a row of `kind` adds: its tick, or whether it is the chosen item.
QAccessible::State rowState(QAccessible::State state, const AccessibleRow& row) {
    state.disabled = state.disabled || !row.enabled;
    if (row.kind == AccessibleRow::Kind::checkBox) {
        return checkState(state, row.state);
    }
    if (row.kind == AccessibleRow::Kind::item) {
        state.selectable = true;
        state.selected = row.state == CheckBox::State::on;
    }
    return state;
}

QStringList rowActions(AccessibleRow::Kind kind) {
    switch (kind) {
    case AccessibleRow::Kind::checkBox:
        return {QAccessibleActionInterface::toggleAction()};
    case AccessibleRow::Kind::button:
    case AccessibleRow::Kind::item:
        return {QAccessibleActionInterface::pressAction()};
    case AccessibleRow::Kind::text:
        return {};
    }
    return {};
}

// One painted row: a check box, a button or a line of text, with the toggle or press action.
class RowItem : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    RowItem(QAbstractItemView* view, int row) : view_(view), row_(row) {}

    bool isValid() const override {
        return view_ && view_->model() && row_ < view_->model()->rowCount() && sources().contains(view_);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) {
            return {};
        }
        return rowText(describe(), kind).value_or(QString());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect local = view_->visualRect(view_->model()->index(row_, 0));
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        if (!isValid()) {
            return QAccessible::NoRole;
        }
        return roleOf(describe().kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect shown = view_->viewport()->rect();
        state.offscreen = !shown.intersects(view_->visualRect(view_->model()->index(row_, 0)));
        // The keyboard's row, as the reader is told when the list takes the focus.
        state.focusable = view_->focusPolicy() != Qt::NoFocus;
        state.focused = view_->hasFocus() && view_->currentIndex().row() == row_;
        return rowState(state, describe());
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return isValid() ? rowActions(describe().kind) : QStringList();
    }
    void doAction(const QString& name) override {
        if (isValid() && actionNames().contains(name)) {
            const AccessibleRowSource& source = sources()[view_];
            if (source.activate) {
                source.activate(row_);
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override {
        return actionNames().isEmpty() ? QStringList() : QStringList{QStringLiteral("Space")};
    }

    // Tells assistive technology when the tick, or whether the box can be used, changed since the last call.
    void announceChange() {
        if (!isValid()) {
            return;
        }
        const AccessibleRow row = describe();
        if (row.kind != AccessibleRow::Kind::checkBox) {
            return;
        }
        if (announced_ && announced_->first != row.state) {
            QAccessible::State changed;
            changed.checked = true;
            changed.checkStateMixed = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
        if (announced_ && announced_->second != row.enabled) {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
        announced_ = std::make_pair(row.state, row.enabled);
    }

  private:
    AccessibleRow describe() const { return sources()[view_].row(row_); }

    QPointer<QAbstractItemView> view_;
    int row_;
    std::optional<std::pair<CheckBox::State, bool>> announced_;
};

// The list: its rows are its children, made on demand and registered once each.
class RowList : public QAccessibleWidget {
  public:
    explicit RowList(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}

    int childCount() const override {
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        auto& items = const_cast<RowList*>(this)->items_;
        if (index >= items.size()) {
            items.resize(index + 1, 0);
        }
        if (items[index] == 0 || QAccessible::accessibleInterface(items[index]) == nullptr) {
            auto* item = new RowItem(view(), index);
            // What the reader first hears is the state later changes are told against.
            item->announceChange();
            items[index] = QAccessible::registerAccessibleInterface(item);
        }
        return QAccessible::accessibleInterface(items[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < items_.size(); ++i) {
            if (items_[i] != 0 && QAccessible::accessibleInterface(items_[i]) == child) {
                return i;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(point);
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    // Forgets the rows made so far: the next asked for are new objects.
    void renew() {
        for (QAccessible::Id id : std::exchange(items_, {})) {
            if (id != 0 && QAccessible::accessibleInterface(id) != nullptr) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    void announceChanges() {
        for (QAccessible::Id id : items_) {
            if (auto* item =
                    dynamic_cast<RowItem*>(id != 0 ? QAccessible::accessibleInterface(id) : nullptr)) {
                item->announceChange();
            }
        }
    }

    ~RowList() override {
        for (QAccessible::Id id : items_) {
            if (id != 0 && QAccessible::accessibleInterface(id) != nullptr) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

  private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    QList<QAccessible::Id> items_;
};

struct WidgetRowSource {
    std::function<AccessibleRow()> describe;
    std::function<void()> activate;
};

QHash<const QObject*, WidgetRowSource>& widgetRows() {
    static QHash<const QObject*, WidgetRowSource> all;
    return all;
}

// A line of a list built of widgets, read as one item: its labels and icon are not read on their own.
class WidgetRowItem : public QAccessibleWidget {
  public:
    explicit WidgetRowItem(QWidget* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessible::Role role() const override { return roleOf(describe().kind); }
    QAccessible::State state() const override {
        const AccessibleRow row = describe();
        QAccessible::State state = QAccessibleWidget::state();
        // One choice of a list: the arrows reach every one, though Tab stops only at the current one.
        state.focusable = state.focusable || row.kind == AccessibleRow::Kind::item;
        return rowState(state, row);
    }
    QString text(QAccessible::Text kind) const override {
        return rowText(describe(), kind).value_or(QAccessibleWidget::text(kind));
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override { return rowActions(describe().kind); }
    void doAction(const QString& name) override {
        const auto found = widgetRows().constFind(widget());
        if (actionNames().contains(name) && widget()->isEnabled() && found != widgetRows().constEnd() &&
            found->activate) {
            found->activate();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override {
        return actionNames().isEmpty() ? QStringList() : QStringList{QStringLiteral("Space")};
    }

  private:
    AccessibleRow describe() const {
        const auto found = widgetRows().constFind(widget());
        return found != widgetRows().constEnd() && found->describe ? found->describe() : AccessibleRow{};
    }
};

// A decorative view: no name, no children, never shown to assistive technology.
class Hidden : public QAccessibleWidget {
  public:
    explicit Hidden(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// A section tab: selected while its button is checked, pressed by its action.
class TabItem : public QAccessibleWidget {
  public:
    explicit TabItem(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        state.checkable = false;
        state.checked = false;
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty()) {
            return button()->text();
        }
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && button()->isEnabled()) {
            button()->click();
        }
    }

  private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A button with a state: an on/off switch (a check box whose value is on or off) or one choice of several
// (a radio button). Its actions act exactly as a click, which is what the owner listens to.
class StateItem : public QAccessibleWidget {
  public:
    StateItem(QAbstractButton* button, StateSource::Kind kind)
        : QAccessibleWidget(button, kind == StateSource::Kind::toggle ? QAccessible::CheckBox
                                                                      : QAccessible::RadioButton),
          kind_(kind) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = isOn();
        state.pressed = static_cast<QAbstractButton*>(widget())->isDown();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<QAbstractButton*>(widget())->text().remove(QLatin1Char('&'));
        }
        if (kind == QAccessible::Value && kind_ == StateSource::Kind::toggle) {
            return isOn() ? QCoreApplication::translate("Spacewren::SwitchToggle", "on",
                                                        "Switch accessibility value")
                          : QCoreApplication::translate("Spacewren::SwitchToggle", "off",
                                                        "Switch accessibility value");
        }
        if (kind == QAccessible::Description && kind_ == StateSource::Kind::choice &&
            widget()->accessibleDescription().isEmpty()) {
            // The setting the choice is for, as the group around it is named.
            for (const QWidget* up = widget()->parentWidget(); up != nullptr; up = up->parentWidget()) {
                if (up->property(groupProperty).toBool()) {
                    return up->accessibleName();
                }
            }
        }
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        if (!widget()->isEnabled()) {
            return {};
        }
        return kind_ == StateSource::Kind::toggle ? QStringList{toggleAction(), pressAction()}
                                                  : QStringList{pressAction(), toggleAction()};
    }
    void doAction(const QString& name) override {
        if ((name == toggleAction() || name == pressAction()) && widget()->isEnabled()) {
            static_cast<QAbstractButton*>(widget())->click();
        }
    }

  private:
    bool isOn() const {
        const auto found = stateButtons().constFind(widget());
        return found != stateButtons().constEnd() && found->isOn && found->isOn();
    }

    StateSource::Kind kind_;
};

// Static text that a view paints itself, named by its whole text.
class TextItem : public QAccessibleWidget {
  public:
    explicit TextItem(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // Asked again each time: a view being destroyed is no longer a painted text.
            const auto* source = dynamic_cast<const PaintedText*>(widget());
            return source != nullptr ? source->accessibleText() : QString();
        }
        return QAccessibleWidget::text(kind);
    }
};

// The words a control shows, as one line of read-only text. `wholeSelected`: the line reads as selected, as
// the text of a pop-up does once a key chose it; a reader then says a replaced text whole.
class ShownText : public QAccessibleTextInterface {
  public:
    explicit ShownText(bool wholeSelected) : wholeSelected_(wholeSelected) {}

    virtual QString shownText() const = 0;

    void selection(int index, int* start, int* end) const override {
        *start = 0;
        *end = index == 0 && selectionCount() == 1 ? characterCount() : 0;
    }
    int selectionCount() const override { return wholeSelected_ && characterCount() > 0 ? 1 : 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = shownText();
        const int last = end < 0 || end > all.size() ? static_cast<int>(all.size()) : end;
        const int first = std::clamp(start, 0, last);
        return all.mid(first, last - first);
    }
    int characterCount() const override { return static_cast<int>(shownText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

  private:
    bool wholeSelected_;
};

// A pop-up picker named by its setting, its current choice as its value and its text; the list it opens is
// its child.
class PopUpItem : public QAccessibleWidget, public ShownText {
  public:
    explicit PopUpItem(QComboBox* picker)
        : QAccessibleWidget(picker, QAccessible::ComboBox), ShownText(true) {}
    using ShownText::text;
    QString shownText() const override { return picker()->currentText(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return widget()->accessibleName().isEmpty() ? picker()->currentText()
                                                        : widget()->accessibleName();
        }
        if (kind == QAccessible::Value) {
            return picker()->currentText();
        }
        // Qt 6.4's AT-SPI bridge sends no value text for a combo box: the choice reaches the reader as the
        // description, unless the pop-up has one of its own.
        if (kind == QAccessible::Description && widget()->accessibleDescription().isEmpty() &&
            !widget()->accessibleName().isEmpty()) {
            return picker()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(picker()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == picker()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = picker()->view()->isVisible();
        state.hasPopup = true;
        return state;
    }
    // Focusing it too: a reader moves the keyboard to a control through that action.
    QStringList actionNames() const override {
        if (!widget()->isEnabled()) {
            return {};
        }
        QStringList names{showMenuAction(), pressAction()};
        if (widget()->focusPolicy() != Qt::NoFocus) {
            names << setFocusAction();
        }
        return names;
    }
    void doAction(const QString& name) override {
        if ((name == showMenuAction() || name == pressAction()) && widget()->isEnabled()) {
            if (picker()->view()->isVisible()) {
                picker()->hidePopup();
            } else {
                picker()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    QComboBox* picker() const { return static_cast<QComboBox*>(widget()); }
};

// A stepper: a spin button named by its setting, its number as its value, the words shown for it as its text.
class SpinItem : public QAccessibleWidget, public QAccessibleValueInterface, public ShownText {
  public:
    explicit SpinItem(QWidget* widget) : QAccessibleWidget(widget, QAccessible::SpinBox), ShownText(false) {}
    using ShownText::text;

    QString shownText() const override {
        const AccessibleValueSource* found = source();
        return found != nullptr && found->text ? found->text() : QString();
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return shownText();
        }
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override {
        const AccessibleValueSource* found = source();
        return found != nullptr && found->value ? QVariant(found->value()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        const AccessibleValueSource* found = source();
        if (found != nullptr && found->setValue && widget()->isEnabled() && value.canConvert<double>()) {
            found->setValue(std::clamp(value.toDouble(), found->low, found->high));
        }
    }
    QVariant maximumValue() const override {
        const AccessibleValueSource* found = source();
        return found != nullptr ? QVariant(found->high) : QVariant();
    }
    QVariant minimumValue() const override {
        const AccessibleValueSource* found = source();
        return found != nullptr ? QVariant(found->low) : QVariant();
    }
    QVariant minimumStepSize() const override { return 1.0; }

    QStringList actionNames() const override {
        if (!widget()->isEnabled()) {
            return {};
        }
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    void doAction(const QString& name) override {
        if (name == increaseAction() || name == decreaseAction()) {
            const double step = name == increaseAction() ? 1 : -1;
            setCurrentValue(currentValue().toDouble() + step);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    const AccessibleValueSource* source() const {
        const auto found = spinSources().constFind(widget());
        return found != spinSources().constEnd() ? &*found : nullptr;
    }
};

// The shared check box: a check box with its state, toggled by its action.
class CheckBoxItem : public QAccessibleWidget {
  public:
    explicit CheckBoxItem(CheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}
    QAccessible::State state() const override {
        return checkState(QAccessibleWidget::state(), static_cast<CheckBox*>(widget())->state());
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return stateText(static_cast<CheckBox*>(widget())->state());
        }
        // What the box's row tells besides its name (folder, cost, size); never the tooltip.
        if (kind == QAccessible::Description) {
            return widget()->accessibleDescription();
        }
        return QAccessibleWidget::text(kind);
    }
    // Focusing it too, where the keyboard reaches it: a reader moves the keyboard to a control that way.
    QStringList actionNames() const override {
        QStringList names{toggleAction()};
        if (widget()->isEnabled() && widget()->focusPolicy() != Qt::NoFocus) {
            names << setFocusAction();
        }
        return names;
    }
    void doAction(const QString& name) override {
        if (name == toggleAction() && widget()->isEnabled()) {
            static_cast<CheckBox*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// The words of a notice that is a label, as a label of its own: a reader reads a notification by the labels
// inside it.
class NoticeWords : public QAccessibleInterface {
  public:
    explicit NoticeWords(QLabel* label) : label_(label) {}

    bool isValid() const override { return label_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return label_ ? label_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(label_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && label_ ? label_->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        return label_ ? QRect(label_->mapToGlobal(QPoint(0, 0)), label_->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invalid = label_ == nullptr;
        state.invisible = label_ == nullptr || !label_->isVisible();
        return state;
    }

  private:
    QPointer<QLabel> label_;
};

// An outcome that a reader says as it appears: a notification, read by the labels inside it.
class NoticeItem : public QAccessibleWidget {
  public:
    explicit NoticeItem(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
    ~NoticeItem() override {
        if (words_ != 0 && QAccessible::accessibleInterface(words_) != nullptr) {
            QAccessible::deleteAccessibleInterface(words_);
        }
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && label() != nullptr && widget()->accessibleName().isEmpty()) {
            return label()->text();
        }
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return label() != nullptr ? 1 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (label() == nullptr) {
            return QAccessibleWidget::child(index);
        }
        if (index != 0) {
            return nullptr;
        }
        if (words_ == 0 || QAccessible::accessibleInterface(words_) == nullptr) {
            words_ = QAccessible::registerAccessibleInterface(new NoticeWords(label()));
        }
        return QAccessible::accessibleInterface(words_);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (label() == nullptr) {
            return QAccessibleWidget::indexOfChild(child);
        }
        return child != nullptr && words_ != 0 && QAccessible::accessibleInterface(words_) == child ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (label() == nullptr) {
            return QAccessibleWidget::childAt(x, y);
        }
        return rect().contains(x, y) ? child(0) : nullptr;
    }

  private:
    QLabel* label() const { return qobject_cast<QLabel*>(widget()); }

    mutable QAccessible::Id words_ = 0;
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (object->property(hiddenProperty).toBool()) {
        return new Hidden(widget);
    }
    if (object->property(noticeProperty).toBool()) {
        return new NoticeItem(widget);
    }
    if (widgetRows().contains(object)) {
        return new WidgetRowItem(widget);
    }
    if (object->property(statusProperty).toBool()) {
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    }
    // A view being destroyed is only a QWidget by now: qobject_cast tells, a plain cast would not.
    if (auto* view = qobject_cast<QAbstractItemView*>(object);
        view != nullptr && sources().contains(object)) {
        return new RowList(view);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object); button != nullptr) {
        if (const auto found = stateButtons().constFind(object); found != stateButtons().constEnd()) {
            return new StateItem(button, found->kind);
        }
        if (object->property(tabProperty).toBool()) {
            return new TabItem(button);
        }
    }
    if (spinSources().contains(object)) {
        return new SpinItem(widget);
    }
    if (className == QLatin1String("Spacewren::CheckBox")) {
        return new CheckBoxItem(static_cast<CheckBox*>(widget));
    }
    if (dynamic_cast<const PaintedText*>(widget) != nullptr) {
        return new TextItem(widget);
    }
    if (auto* picker = qobject_cast<QComboBox*>(object);
        picker != nullptr && object->property(popUpProperty).toBool()) {
        return new PopUpItem(picker);
    }
    if (object->property(groupProperty).toBool()) {
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    }
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace

// Drops an interface Qt built for `object` before it was given ours. Qt builds one for every accessibility
// event a view sends (a new text, a new name), whether or not a reader listens, and keeps it.
void dropGenericInterface(QObject* object, bool (*isOurs)(QAccessibleInterface*)) {
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(object);
    if (existing != nullptr && !isOurs(existing)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
}

namespace {

// Tells assistive technology which row has the keyboard once `view` has the focus. Qt tells the view's own
// focus last, after the row's, so a reader would name only the list ("System junk. list.").
class FocusedRowTeller : public QObject {
  public:
    explicit FocusedRowTeller(QAbstractItemView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, this, [this] { tell(); });
        }
        return false;
    }

  private:
    void tell() {
        const QModelIndex current = view_->currentIndex();
        if (!QAccessible::isActive() || !view_->hasFocus() || !current.isValid()) {
            return;
        }
        QAccessibleEvent event(view_, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }

    QAbstractItemView* view_;
};

} // namespace

void makeRowsAccessible(QAbstractItemView* view, AccessibleRowSource source) {
    installFactory();
    new FocusedRowTeller(view);
    sources().insert(view, std::move(source));
    QObject::connect(view, &QObject::destroyed, [view] { sources().remove(view); });
    dropGenericInterface(view, [](QAccessibleInterface* i) { return dynamic_cast<RowList*>(i) != nullptr; });
}

void announceRowStates(QAbstractItemView* view) {
    if (!QAccessible::isActive() || !sources().contains(view)) {
        return;
    }
    if (auto* list = dynamic_cast<RowList*>(QAccessible::queryAccessibleInterface(view))) {
        list->announceChanges();
    }
}

void renewRows(QAbstractItemView* view) {
    if (!sources().contains(view)) {
        return;
    }
    // Only a list a reader has asked about has rows to forget.
    if (auto* list = dynamic_cast<RowList*>(QAccessible::queryAccessibleInterface(view))) {
        list->renew();
    }
    const QModelIndex current = view->currentIndex();
    if (QAccessible::isActive() && view->hasFocus() && current.isValid()) {
        QAccessibleEvent event(view, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void makeRowAccessible(QWidget* row, std::function<AccessibleRow()> describe,
                       std::function<void()> activate) {
    installFactory();
    widgetRows().insert(row, {std::move(describe), std::move(activate)});
    QObject::connect(row, &QObject::destroyed, [row] { widgetRows().remove(row); });
    dropGenericInterface(row,
                         [](QAccessibleInterface* i) { return dynamic_cast<WidgetRowItem*>(i) != nullptr; });
}

void announceRowState(QWidget* row) {
    if (!QAccessible::isActive() || !widgetRows().contains(row)) {
        return;
    }
    QAccessible::State changed;
    changed.selected = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(row, changed);
    QAccessible::updateAccessibility(&event);
}

void makeTabAccessible(QAbstractButton* button) {
    installFactory();
    button->setProperty(tabProperty, true);
    dropGenericInterface(button,
                         [](QAccessibleInterface* i) { return dynamic_cast<TabItem*>(i) != nullptr; });
}

namespace {

void makeStateAccessible(QAbstractButton* button, StateSource source) {
    installFactory();
    stateButtons().insert(button, std::move(source));
    QObject::connect(button, &QObject::destroyed, [button] { stateButtons().remove(button); });
    dropGenericInterface(button,
                         [](QAccessibleInterface* i) { return dynamic_cast<StateItem*>(i) != nullptr; });
}

} // namespace

void makeSwitchAccessible(QAbstractButton* button, std::function<bool()> isOn) {
    makeStateAccessible(button, {StateSource::Kind::toggle, std::move(isOn)});
}

void makeChoiceAccessible(QAbstractButton* button, std::function<bool()> isChosen) {
    makeStateAccessible(button, {StateSource::Kind::choice, std::move(isChosen)});
}

void announceCheckState(QAbstractButton* button) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

void makeGroupAccessible(QWidget* widget) {
    installFactory();
    widget->setProperty(groupProperty, true);
    dropGenericInterface(widget, [](QAccessibleInterface* i) { return i->role() == QAccessible::Grouping; });
}

void makePopUpAccessible(QComboBox* picker) {
    installFactory();
    picker->setProperty(popUpProperty, true);
    dropGenericInterface(picker,
                         [](QAccessibleInterface* i) { return dynamic_cast<PopUpItem*>(i) != nullptr; });
    QObject::connect(picker, &QComboBox::currentIndexChanged, picker, [picker] {
        if (!QAccessible::isActive()) {
            return;
        }
        // Qt 6.4's AT-SPI bridge tells a changed name or description without the new text, and a combo box's
        // new value as a change of selection that a reader cannot follow without a selection interface the
        // bridge lacks. The new choice as text put in place, selected, is what a reader on the pop-up says.
        // Only the insertion: a removal of the selected text would be read as "selection deleted".
        QAccessibleTextInsertEvent event(picker, 0, picker->currentText());
        QAccessible::updateAccessibility(&event);
    });
}

void makeSpinAccessible(QWidget* widget, AccessibleValueSource source) {
    installFactory();
    spinSources().insert(widget, std::move(source));
    QObject::connect(widget, &QObject::destroyed, [widget] { spinSources().remove(widget); });
    dropGenericInterface(widget,
                         [](QAccessibleInterface* i) { return dynamic_cast<SpinItem*>(i) != nullptr; });
}

void announceValueChange(QWidget* widget) {
    const auto found = spinSources().constFind(widget);
    if (!QAccessible::isActive() || found == spinSources().constEnd() || !found->value) {
        return;
    }
    // Sent as a change of value: the bridge tells it to a reader, which reads the text anew.
    QAccessibleValueChangeEvent event(widget, found->value());
    QAccessible::updateAccessibility(&event);
}

PaintedText::PaintedText() {
    // Installed before the view is first asked for: Qt keeps the first interface it builds.
    installFactory();
}

void announceTextChange(QWidget* widget) {
    if (!QAccessible::isActive() || !widget->accessibleName().isEmpty()) {
        return;
    }
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void makeStatusAccessible(QWidget* widget) {
    installFactory();
    widget->setProperty(statusProperty, true);
    dropGenericInterface(widget,
                         [](QAccessibleInterface* i) { return i->role() == QAccessible::StaticText; });
}

void makeNoticeAccessible(QWidget* widget) {
    installFactory();
    widget->setProperty(noticeProperty, true);
    dropGenericInterface(widget,
                         [](QAccessibleInterface* i) { return dynamic_cast<NoticeItem*>(i) != nullptr; });
}

namespace {

bool& announcing() {
    static bool now = false;
    return now;
}

} // namespace

void announceNotice(QWidget* widget) {
    if (!QAccessible::isActive() || !widget->property(noticeProperty).toBool() || !widget->isVisible()) {
        return;
    }
    // Told as the notification shown anew: what a reader presents a notification by. Qt 6.4 has no
    // announcement of its own.
    announcing() = true;
    QAccessibleEvent event(widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
    announcing() = false;
}

namespace {

QAccessible::UpdateHandler& earlierHandler() {
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

// The application's objects on the accessibility bus, as Qt's bridge names them.
const QString busRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString busObjects = QStringLiteral("/org/a11y/atspi/accessible/");

// Sends the new name or description of the event's object with the text itself as the event's data.
bool sendWithText(QAccessibleEvent* event) {
    const bool name = event->type() == QAccessible::NameChanged;
    if (!QAccessible::isActive()) {
        // No reader listens: the bridge would send nothing either.
        return true;
    }
    QDBusConnection bus(QStringLiteral("a11y"));
    QAccessibleInterface* item = event->accessibleInterface();
    if (!bus.isConnected() || item == nullptr || !item->isValid()) {
        return false;
    }
    const QString path = item->role() == QAccessible::Application
                             ? busRoot
                             : busObjects + QString::number(QAccessible::uniqueId(item));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(busRoot);
    application.endStructure();
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("PropertyChange"));
    signal << (name ? QStringLiteral("accessible-name") : QStringLiteral("accessible-description")) << 0 << 0
           << QVariant::fromValue(
                  QDBusVariant(item->text(name ? QAccessible::Name : QAccessible::Description)))
           << QVariant::fromValue(application);
    return bus.send(signal);
}

void handleEvent(QAccessibleEvent* event) {
    // A notice is told when its owner says, once the keyboard has settled, not whenever Qt shows it (a page
    // built with its usual note, a toast sliding in while the keyboard still moves).
    if (event->type() == QAccessible::ObjectShow && !announcing() && event->object() != nullptr &&
        event->object()->property(noticeProperty).toBool()) {
        return;
    }
    if (earlierHandler() != nullptr) {
        earlierHandler()(event);
        return;
    }
    const QAccessible::Event type = event->type();
    if ((type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged) &&
        sendWithText(event)) {
        return;
    }
    // The bridge ignores a table's model change, which Qt applied before this handler: applied twice, it
    // would shift the table's rows twice.
    if (type == QAccessible::TableModelChanged) {
        return;
    }
    // Any other event goes to the bridge as it would without this handler.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&handleEvent);
}

} // namespace

void sendNameChangesWithTheirName() {
    const QAccessible::UpdateHandler replaced = QAccessible::installUpdateHandler(&handleEvent);
    if (replaced != &handleEvent) {
        earlierHandler() = replaced;
    }
}

void makeCheckBoxesAccessible() {
    installFactory();
}

void hideFromAccessibility(QWidget* widget) {
    installFactory();
    widget->setProperty(hiddenProperty, true);
    dropGenericInterface(widget, [](QAccessibleInterface* i) { return dynamic_cast<Hidden*>(i) != nullptr; });
}

bool isHiddenFromAccessibility(const QWidget* widget) {
    return widget->property(hiddenProperty).toBool();
}

} // namespace Spacewren
