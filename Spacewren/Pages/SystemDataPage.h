#pragma once

#include "Spacewren/Design/ActionFocus.h"
#include "Spacewren/Model/AppModel.h"

#include "WrenbaseDirect/DockerUsage.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

class QVBoxLayout;

namespace Spacewren {

class BarNote;
class PageBar;
class PixelDots;
class SectionScaffold;

// What the "System data" category is made of, with the fixes macOS or the owning app allows: delete local
// snapshots, prune container data, shut down simulators. Its results live in the model's caches.
class SystemDataPage : public QWidget, public ActionFocus {
    Q_OBJECT

  public:
    // One button of a part row.
    struct Action {
        enum class Kind { shutDownSimulators, openURL, deleteSnapshots, review, reveal, pruneDocker };
        QString title;
        Kind kind;
        QString target; // the URL to open or the path to reveal
        std::optional<WrenbaseDirect::DockerUsage::Part> dockerPart = std::nullopt;
        std::filesystem::path path = {}; // the path to reveal, with its bytes as the file system has them

        bool operator==(const Action&) const = default;
    };

    // One row of the page.
    struct Part {
        std::string id;
        std::string symbol;
        QString title;
        std::int64_t bytes = 0; // 0: no size and no meter
        QString explanation;
        bool warning = false;       // something here can be made smaller
        bool informational = false; // overlaps other figures: not part of the sum behind the remainder
        std::vector<Action> actions;

        bool operator==(const Part&) const = default;
    };

    static constexpr const char* softwareUpdateURL =
        "x-apple.systempreferences:com.apple.Software-Update-Settings.extension";
    static constexpr const char* timeMachineURL =
        "x-apple.systempreferences:com.apple.Time-Machine-Settings.extension";

    // The rows for the cached results, in page order; none without a report.
    static std::vector<Part> parts(const OptionalSystemDataReport& report, const VMDiskList& disks,
                                   const OptionalDockerUsage& docker,
                                   std::optional<std::int64_t> systemDataBytes);
    // The container parts worth a row: at least 50 MB reclaimable, in the tool's order.
    static std::vector<WrenbaseDirect::DockerUsage::Part>
    dockerParts(const WrenbaseDirect::DockerUsage& usage);
    static QString dockerTitle(WrenbaseDirect::DockerUsage::Part part);
    static QString dockerExplanation(WrenbaseDirect::DockerUsage::Part part);
    static QString dockerConfirmTitle(WrenbaseDirect::DockerUsage::Part part);
    static bool isContainerDisk(const WrenbaseDirect::VMDisk& disk);
    static std::int64_t largestBytes(const std::vector<Part>& parts);
    static QString headline(bool hasReport, std::optional<std::int64_t> systemDataBytes);
    static std::optional<QString> detail(const std::vector<Part>& parts);

    explicit SystemDataPage(AppModel& model, QWidget* parent = nullptr);

    // Measures everything again unless a measurement runs; `done` runs when this call is over.
    void measure(std::function<void()> done = {});
    void deleteSnapshots();
    void pruneDocker(WrenbaseDirect::DockerUsage::Part part);
    void shutdownSimulators();

    std::vector<Part> currentParts() const;
    std::optional<std::int64_t> systemDataBytes() const;

    bool isMeasuring() const { return isMeasuring_; }
    bool isWorking() const { return working_; }
    const std::optional<QString>& notice() const { return notice_; }
    SectionScaffold* scaffold() const { return scaffold_; }
    QAbstractButton* measureButton() const { return measureButton_; }
    PixelDots* dots() const { return dots_; }
    PageBar* bar() const { return bar_; }
    BarNote* barNote() const { return barNote_; }
    // The open confirmation, if any.
    QMessageBox* confirmation() const { return confirmation_; }
    // The row of the part `id`, or null.
    QWidget* row(const std::string& id) const;
    // The buttons of a row, left to right.
    std::vector<QAbstractButton*> rowButtons(const std::string& id) const;

    bool focusAfterAction() override;

  public slots:
    void refresh();

  private:
    void run(const Action& action);
    void confirm(const QString& title, const QString& message, const QString& actionTitle,
                 std::function<void()> action);
    void rebuildContent(const std::vector<Part>& parts);
    void finishOperation(QString notice);
    // An operation of a part's row starts: the keyboard comes back to its button once it is over.
    void operationStarts();
    // The rows' buttons, top to bottom and left to right.
    Rows focusRows() const;

    AppModel& model_;
    bool isMeasuring_ = false;
    bool working_ = false;
    std::optional<QString> notice_;
    bool reportPresent_ = false;
    SectionScaffold* scaffold_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* shown_ = nullptr;
    PageBar* bar_ = nullptr;
    BarNote* barNote_ = nullptr;
    PixelDots* dots_ = nullptr;
    QAbstractButton* measureButton_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    std::vector<std::pair<std::string, QWidget*>> rows_;
    std::vector<Part> shownParts_;
    bool shownWorking_ = false;
    bool shownHasReport_ = false;
};

} // namespace Spacewren
