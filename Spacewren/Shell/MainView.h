#pragma once

#include "Spacewren/Model/Onboarding.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Shell/LaunchArguments.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace Spacewren {

class AppModel;
class EmptyTrashDialog;
class PixelDissolve;

// The main window's content: the sidebar beside the selected section's page (pages change with a pixel
// dissolve), the model's notice as a toast over every page but the overview, the onboarding card over
// everything while an onboarding is set (burnt away when it ends), and the window's questions and reports:
// deleting for good, the cleanup report and emptying the Trash. Showing it starts the monitors and the first
// scan; each activation of the application re-checks access.
class MainView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int minimumWidth = 1020;
    static constexpr int minimumHeight = 700;
    // The size it is made at, the main window's content at its default size.
    static constexpr int defaultWidth = 1120;
    static constexpr int defaultHeight = 740;
    static constexpr double pageSeconds = 0.42;
    static constexpr double noticeSeconds = 0.25;
    static constexpr double burnSeconds = 1.0;

    MainView(AppModel& model, LaunchArguments arguments, QWidget* parent = nullptr);
    ~MainView() override;

    // The page shown now; null while the content has no pages.
    QWidget* page() const { return page_; }
    std::optional<AppSection> pageSection() const { return pageSection_; }
    // The toast while it is shown, else null.
    QWidget* noticeToast() const;
    // The onboarding card while it is drawn (also while it burns away), else null.
    QWidget* onboardingCard() const { return card_; }
    std::optional<Onboarding> shownOnboarding() const { return shownOnboarding_; }
    double burn() const { return burn_; }
    // Whether the sidebar and the page area exist.
    bool showsPages() const { return pageArea_ != nullptr; }
    // The open questions and reports, else null.
    QMessageBox* permanentDeletionAlert() const { return alert_; }
    QDialog* cleanupReportSheet() const { return sheet_; }
    EmptyTrashDialog& emptyTrashDialog() const { return *emptyTrash_; }

    // "Delete %lld items (%@) for good?" for the pending question; empty when none is pending.
    QString permanentDeletionTitle() const;

    // The start task: the monitors, then the first scan when nothing is shown over the window and there are
    // no results yet.
    void runStartTask();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuildContent();
    void buildPages(QWidget* content);
    void showSection();
    void layoutOverlays();
    void refreshToast();
    void slideToast(QWidget* toast, bool in);
    void placeToast(QWidget* toast);
    int toastFloor() const;
    void onboardingChanged();
    void buildCard(Onboarding onboarding);
    void burnCard();
    void dropCard();
    void refreshAlert();
    void alertClosed();
    void refreshSheet();
    void applyMotion();
    // After an action of the page (and its report): a focus that left the page comes back into it.
    void settleFocus();
    // Tells a reader the toast's new notice, once the keyboard has settled: a focus event after it would cut
    // the reader off.
    void tellToast();

    AppModel& model_;
    LaunchArguments arguments_;
    QWidget* content_ = nullptr;
    QWidget* pageArea_ = nullptr;
    QPointer<QWidget> page_;
    std::optional<AppSection> pageSection_;
    QPointer<QWidget> toast_;
    QPointer<QWidget> card_;
    QPointer<PixelDissolve> cardDissolve_;
    QPointer<QVariantAnimation> burnAnimation_;
    std::optional<Onboarding> shownOnboarding_;
    double burn_ = 0;
    QPointer<QMessageBox> alert_;
    QPointer<QDialog> sheet_;
    EmptyTrashDialog* emptyTrash_;
    bool settleFocus_ = false;
    bool toastToTell_ = false;
};

} // namespace Spacewren
