#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QMessageBox;
class QWidget;

namespace Spacewren {

class AppModel;

// The question before emptying the Trash, titled with the Trash's size from the last scan. With
// `followsModel` it is shown while `AppModel.confirmEmptyTrash` is true and dismissing it sets that back to
// false (the main window's instance); otherwise the owner shows it with `present()` (the menu-bar panel's).
// "Empty Trash" empties through the model, with the cleanup report when `summary` is true.
class EmptyTrashDialog : public QObject {
    Q_OBJECT

  public:
    EmptyTrashDialog(AppModel& model, bool summary, bool followsModel, QWidget* host);
    ~EmptyTrashDialog() override;

    void present();
    void dismiss();
    bool isPresented() const;
    // The dialog while presented, else null.
    QMessageBox* box() const { return box_.get(); }
    // The title for the current Trash size.
    QString title() const;

  signals:
    // The dialog closed, by either button or any other way.
    void dismissed();

  private:
    void closed();

    AppModel& model_;
    bool summary_;
    bool followsModel_;
    QPointer<QWidget> host_;
    std::unique_ptr<QMessageBox> box_;
};

} // namespace Spacewren
