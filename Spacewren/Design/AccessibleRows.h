#pragma once

#include "Spacewren/Design/CheckBox.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QWidget;

namespace Spacewren {

// What assistive technology hears of one row that a list paints itself: its title, the rest of its line
// (folder, detail, size) and, for a row with a tick, the tick's state.
struct AccessibleRow {
    // `item`: one choice of a list, selected while its state is on (the chosen app of a master list).
    enum class Kind { checkBox, button, text, item };
    Kind kind = Kind::text;
    QString name;
    QString description;
    CheckBox::State state = CheckBox::State::off;
    bool enabled = true; // false: dimmed, its action does nothing (read as unavailable)
};

// The rows of a painted list, read when assistive technology asks; `activate` toggles a check-box row and
// presses a button row.
struct AccessibleRowSource {
    std::function<AccessibleRow(int row)> row;
    std::function<void(int row)> activate;
};

// Gives the rows of `view` (one per row of its model) to assistive technology as items of their own, in
// place of the bare display texts the view would offer.
// Call it before the view gets its model: a model makes Qt build the generic list it would keep.
void makeRowsAccessible(QAbstractItemView* view, AccessibleRowSource source);
// Tells assistive technology of rows of `view` whose tick changed since it last read them.
void announceRowStates(QAbstractItemView* view);
// Tells assistive technology that the rows of `view` now show other items (another folder, another item at
// the keyboard's row): they become new objects, as a reader keeps what it was told of an object it met
// before, and, while the view has the focus, its current row is told as the focus.
void renewRows(QAbstractItemView* view);

// Lets assistive technology read the row widget `row` (a line of a list built of widgets) as one item that
// `describe` tells, in place of the labels it is made of; its action runs `activate`.
void makeRowAccessible(QWidget* row, std::function<AccessibleRow()> describe, std::function<void()> activate);
// Tells assistive technology that the state of `row` (made accessible above) may have changed.
void announceRowState(QWidget* row);

// Lets assistive technology read `button` as a tab that is selected while the button is checked, pressed by
// its action (a section of the sidebar).
void makeTabAccessible(QAbstractButton* button);
// Lets assistive technology read `button` as an on/off switch with its state, on and off alike (a check
// box whose value is "on" or "off"); `isOn` reads the state. Its toggle action acts as a click.
void makeSwitchAccessible(QAbstractButton* button, std::function<bool()> isOn);
// Lets assistive technology read `button` as one choice of several (a chip, a segment): a radio button,
// checked while `isChosen` holds, whose press and toggle actions act exactly as a click. Its description is
// the name of the group it sits in (see `makeGroupAccessible`) unless it has one of its own.
void makeChoiceAccessible(QAbstractButton* button, std::function<bool()> isChosen);
// Tells assistive technology that the switch or choice `button` changed state.
void announceCheckState(QAbstractButton* button);

// Lets assistive technology read `widget` as a group of controls, named by its accessible name (the
// setting its choices are for).
void makeGroupAccessible(QWidget* widget);
// Lets assistive technology read the pop-up picker `picker` named by its accessible name (the setting),
// with the current choice as its value, as the text it shows and, unless it has a description of its own, as
// its description. A new choice, however made, is told as that text replaced: what a reader on the pop-up
// says.
void makePopUpAccessible(QComboBox* picker);

// What a stepper tells assistive technology: its number within its range, the words shown for it ("11 GB"),
// and how a reader sets it.
struct AccessibleValueSource {
    std::function<double()> value;
    double low = 0;
    double high = 0;
    std::function<QString()> text;
    std::function<void(double)> setValue;
};
// Lets assistive technology read `widget` as a spin button named by its accessible name, with its value and
// the words shown for it; a reader's increase and decrease step it by one.
void makeSpinAccessible(QWidget* widget, AccessibleValueSource source);
// Tells assistive technology that the value of the spin button `widget` changed: a reader on it says the new
// words.
void announceValueChange(QWidget* widget);

// A view that paints its own text: assistive technology reads it as static text named by its whole text,
// never the shortened form drawn. A changed text is told with `announceTextChange`.
class PaintedText {
  public:
    virtual ~PaintedText() = default;
    // The text in full.
    virtual QString accessibleText() const = 0;

  protected:
    PaintedText();
    PaintedText(const PaintedText&) = default;
    PaintedText& operator=(const PaintedText&) = default;
};
// Tells assistive technology that the text `widget` shows changed. Qt 6.4 has no announcement of its own:
// a screen reader hears the changed name of the text (a new total, a new count).
void announceTextChange(QWidget* widget);

// Lets assistive technology read `widget` as a notification: the outcome of an action that a reader says once
// as it appears, whatever has the keyboard. A label is read by its text; any other view by the labels inside
// it.
void makeNoticeAccessible(QWidget* widget);
// Tells assistive technology that the notice `widget` (made accessible above) shows a new outcome: call it
// once the keyboard has settled after the action, as a focus event after it cuts a reader off. Nothing is
// told of a notice not shown.
void announceNotice(QWidget* widget);

// Sends the change of a name (a renamed button, a new total) or a description with the new text as its data,
// as a reader takes it; Qt 6.4's bridge sends the object there, which a reader cannot read. A notice is told
// only by `announceNotice`, not as Qt shows it. Every other event goes on as before. Call once the
// application exists, before its windows.
void sendNameChangesWithTheirName();

// Lets assistive technology read the shared check box as a check box with its state and toggle action.
void makeCheckBoxesAccessible();

// Lets assistive technology read `widget` (a button-like view with nothing to do, such as a status chip) as
// static text named by its accessible name and described by its description.
void makeStatusAccessible(QWidget* widget);

// Takes a purely decorative view (a meter, a glyph, a bar of cells) out of what assistive technology reads.
void hideFromAccessibility(QWidget* widget);
// Whether `widget` was taken out.
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace Spacewren
