#pragma once

#include <QMessageBox>

namespace Spacewren {

class SoftwareUpdater;

// The answer to a check the user started from a menu, in an alert over the window they asked in: that the
// check runs, then that Spacewren is up to date, that a newer version is there, or why the check failed. It
// follows the updater while it is open: "Get Update" downloads the newer version (its progress shows here,
// with no button while it runs), and once the file is verified opens its folder; a download that fails
// takes the button away and says why.
class UpdateCheckAlert : public QMessageBox {
    Q_OBJECT

  public:
    UpdateCheckAlert(SoftwareUpdater& updater, QWidget* parent);

    // Starts a check and opens an alert that follows it; the alert deletes itself when closed.
    static UpdateCheckAlert* check(SoftwareUpdater& updater, QWidget* parent);

    bool hasAnswered() const { return answered_; }
    QAbstractButton* getUpdateButton() const { return getUpdate_; }

  signals:
    // The check ended and the alert says what it found.
    void answered();

  private:
    void refresh();

    SoftwareUpdater& updater_;
    QAbstractButton* getUpdate_;
    QAbstractButton* close_;
    bool answered_ = false;
};

} // namespace Spacewren
