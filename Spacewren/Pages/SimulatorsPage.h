#pragma once

#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Model/AppModel.h"

#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorRuntime.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

class QScrollArea;
class QVBoxLayout;

namespace Spacewren {

class BarNote;
class PageBar;
class PixelDots;
class SectionScaffold;
class SimulatorRow;

// The simulator devices and runtimes the simulator tool reports, which of them are in use, the abandoned
// devices preselected; deletes the chosen ones for good and shuts down running simulators, straight through
// the engine. The lists, the selection and the in-use texts live in the model.
class SimulatorsPage : public QWidget, public ActionFocus {
    Q_OBJECT

  public:
    // Devices unused this long (and not in use) are preselected; badges look this far back.
    static constexpr std::int64_t windowDays = 30;

    explicit SimulatorsPage(AppModel& model, QWidget* parent = nullptr);

    // Refreshes the lists and the in-use texts, prunes the selection and, with `preselect`, adds the
    // abandoned devices. `done` gets whether both lists could be read; a failed listing changes nothing in
    // the model.
    void load(bool preselect, std::function<void(bool listed)> done = {});
    void shutDownRunning();
    void deleteSelected();
    void toggleSelection(const std::string& identifier);
    bool isInUse(const std::string& identifier) const;
    // Shows the delete confirmation.
    void requestDelete();

    std::vector<WrenbaseDirect::SimulatorDevice> selectedDevices() const;
    std::vector<WrenbaseDirect::SimulatorRuntime> selectedRuntimes() const;
    std::int64_t selectedBytes() const;
    std::int64_t totalBytes() const;
    std::int64_t largestBytes() const;

    // Texts of the page for the current state.
    QString headlineText() const;
    std::optional<QString> detailText() const;
    QString deleteTitle() const;
    QString confirmTitle() const;
    QString confirmMessage() const;

    bool isWorking() const { return working_; }
    int burst() const { return burst_; }
    bool xcodeMissing() const { return xcodeMissing_; }
    const std::optional<QString>& notice() const { return notice_; }
    SectionScaffold* scaffold() const { return scaffold_; }
    PageBar* bar() const { return bar_; }
    BarNote* barNote() const { return barNote_; }
    PixelDots* dots() const { return dots_; }
    QAbstractButton* deleteButton() const { return deleteButton_; }
    QAbstractButton* shutDownButton() const { return shutDownButton_; }
    QMessageBox* confirmation() const { return confirmation_; }
    // The text of the empty state shown now, if any.
    std::optional<QString> emptyText() const { return emptyText_; }
    // The rows shown, top to bottom.
    std::vector<SimulatorRow*> rows() const;
    // The section titles shown, top to bottom.
    QStringList sectionTitles() const { return sectionTitles_; }

    bool focusAfterAction() override;

  public slots:
    void refresh();

  private:
    void rebuildList();
    void pinSectionHeader(QScrollArea* scroll);
    void playListChange(QVBoxLayout* column, const std::vector<std::pair<std::string, QPixmap>>& before);
    void updateRows();
    void finishDeletion(std::int64_t sizeBefore, int failures);
    // The rows whose box takes the keyboard, top to bottom.
    Rows focusRows() const;

    AppModel& model_;
    bool working_ = false;
    int burst_ = 0;
    std::optional<QString> notice_;
    bool xcodeMissing_ = false;
    // The last load could not read the lists.
    bool listingFailed_ = false;
    // The notice only says that a plain load failed; the next good load clears it.
    bool listingNotice_ = false;
    bool devicesLoaded_ = false;
    SectionScaffold* scaffold_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* shown_ = nullptr;
    PageBar* bar_ = nullptr;
    BarNote* barNote_ = nullptr;
    PixelDots* dots_ = nullptr;
    QAbstractButton* shutDownButton_ = nullptr;
    QAbstractButton* deleteButton_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    std::optional<QString> emptyText_;
    QStringList sectionTitles_;
    std::map<std::string, SimulatorRow*> rowsByID_;
    std::vector<SimulatorRow*> rowOrder_;
    // The list's headers and rows top to bottom, each with what it stands for, to play the list's changes.
    std::vector<std::pair<std::string, QWidget*>> listItems_;
    // What the shown list was built from.
    struct ListKey {
        OptionalSimulatorDevices devices;
        OptionalSimulatorRuntimes runtimes;
        TextMap inUse;
        bool xcodeMissing = false;
        bool listingFailed = false;

        bool operator==(const ListKey&) const = default;
    };
    std::optional<ListKey> listKey_;
};

} // namespace Spacewren
