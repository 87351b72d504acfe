#pragma once

#include "Spacewren/Services/AppSection.h"

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/Category.h"
#include "Wrenbase/Scan/VolumeUsage.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QMenu;

namespace Spacewren {

class ActionRow;
class AppModel;
class ElidedLabel;
class EmptyTrashDialog;
class MiniAccent;
class MiniDiskBar;
class PillButton;
class QuietButton;

// The panel of the tray item (and of "--menu-preview"): the disk at a glance, the quickest actions and rows
// that open sections of the main window. Everything is read from the model and its settings and redrawn
// when they change; every action is a model or settings operation, `onOpen`, or quitting the application.
// `onOpen` brings up the main window; a row selects its section in the model first.
class MenuBarView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int panelWidth = 340;

    struct Chip {
        QString text;
        QColor color;
        bool operator==(const Chip&) const = default;
    };
    // The status chip: scanning first, then no data, low space, healthy.
    static Chip statusChip(bool isScanning, const Wrenbase::VolumeUsage& volume, double lowSpaceGB);
    // The legend's categories: the four largest but System data, the declared order breaking ties.
    static std::vector<Wrenbase::Category>
    legendCategories(const std::map<Wrenbase::Category, std::int64_t>& categories);
    // What "Clean" would remove: absent before a scan has sized the junk section.
    static std::optional<std::int64_t> junkBytes(const AppModel& model);
    static QString autopilotCaption(bool enabled, std::optional<Wrenbase::Date> lastRun, Wrenbase::Date now);

    MenuBarView(AppModel& model, std::function<void()> onOpen, QWidget* parent = nullptr);
    ~MenuBarView() override;

    // Opens the main window, on `section` when given (through the model's selection).
    void open(std::optional<AppSection> section);
    // What the 30-s clock does: recomputes the relative times shown.
    void tick();

    ActionRow* row(AppSection section) const;
    QAbstractButton* autopilotSwitch() const { return switch_; }
    MiniAccent* cleanButton() const { return clean_; }
    MiniAccent* trashButton() const { return trash_; }
    QuietButton* rescanButton() const { return rescan_; }
    QAbstractButton* moreButton() const { return more_; }
    QMenu* moreMenu() const { return menu_; }
    PillButton* openButton() const { return openButton_; }
    EmptyTrashDialog& trashDialog() const { return *dialog_; }
    bool showTrashConfirm() const { return showTrashConfirm_; }
    QString chipText() const { return chip_.text; }
    QString freeText() const;
    QString volumeText() const;
    // The footer's text, and whether it shows the busy dots.
    QString footerText() const;
    bool footerShowsDots() const;
    // The legend as shown: label and size text per cell, in order.
    std::vector<std::pair<QString, QString>> legendCells() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* buildHeader();
    QWidget* buildSummary();
    QWidget* buildRows();
    QWidget* buildFooter();
    void refreshSummary();
    void refreshRows();
    void refreshAutopilot();
    void refreshFooter();
    void askToEmptyTrash();
    void openTrash();

    AppModel& model_;
    std::function<void()> onOpen_;
    bool showTrashConfirm_ = false;
    EmptyTrashDialog* dialog_ = nullptr;
    Chip chip_;

    QuietButton* rescan_ = nullptr;
    QAbstractButton* more_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* volume_ = nullptr;
    QWidget* chipView_ = nullptr;
    ElidedLabel* free_ = nullptr;
    QLabel* freeOf_ = nullptr;
    MiniDiskBar* bar_ = nullptr;
    QWidget* legend_ = nullptr;
    std::map<AppSection, ActionRow*> rows_;
    QAbstractButton* switch_ = nullptr;
    MiniAccent* clean_ = nullptr;
    MiniAccent* trash_ = nullptr;
    QWidget* footerDots_ = nullptr;
    ElidedLabel* footerText_ = nullptr;
    PillButton* openButton_ = nullptr;
    // Keeps the relative times of the Autopilot caption and the scan date current.
    QTimer ticker_;
};

} // namespace Spacewren
