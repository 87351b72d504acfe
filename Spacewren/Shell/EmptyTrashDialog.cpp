/*
 * Shows at most one confirmation box at a time, either on the model's request or by direct calls.
 * Each way of closing ends in closed(), which gives up the box, resets the model's flag when
 * following it, and then emits dismissed().
 */
#include "Spacewren/Shell/EmptyTrashDialog.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/EmptyTrashPrompt.h"
#include "Spacewren/Model/AppModel.h"

#include <QMessageBox>

namespace Spacewren {

EmptyTrashDialog::EmptyTrashDialog(AppModel& model, bool summary, bool followsModel, QWidget* host)
    : QObject(host), model_(model), summary_(summary), followsModel_(followsModel), host_(host) {
    if (followsModel_) {
        connect(&model_, &AppModel::confirmEmptyTrashChanged, this, [this] {
            if (model_.confirmEmptyTrash()) {
                present();
            } else {
                dismiss();
            }
        });
        // The signal reports only later changes, so a request already standing is picked up here.
        if (model_.confirmEmptyTrash()) {
            present();
        }
    }
}

EmptyTrashDialog::~EmptyTrashDialog() {
    // Members are destroyed after this body; cutting the connection first keeps the box from
    // calling closed() on an object being torn down.
    if (box_) {
        box_->disconnect(this);
    }
}

QString EmptyTrashDialog::title() const {
    const auto& categories = model_.categories();
    const auto trash = categories.find(Wrenbase::Category::trash);
    // No Trash entry in the categories counts as 0 bytes.
    const std::int64_t bytes = trash == categories.end() ? 0 : trash->second;
    return tr("Empty %1 from the Trash?").arg(formatBytes(bytes));
}

void EmptyTrashDialog::present() {
    if (box_) {
        box_->setText(title());
        return;
    }
    const bool summary = summary_;
    AppModel* model = &model_;
    box_ = emptyTrashDialog(
        title(), [model, summary] { model->emptyTrash(summary); }, host_);
    box_->setWindowModality(Qt::WindowModal);
    connect(box_.get(), &QMessageBox::finished, this, &EmptyTrashDialog::closed);
    box_->open();
}

void EmptyTrashDialog::dismiss() {
    if (box_) {
        box_->close();
    }
}

bool EmptyTrashDialog::isPresented() const {
    return box_ != nullptr;
}

void EmptyTrashDialog::closed() {
    // Deleted later: this runs inside the box's own signal.
    if (box_) {
        box_->disconnect(this);
        box_.release()->deleteLater();
    }
    // By now box_ is empty, so the dismiss() that this change may trigger finds nothing to close.
    if (followsModel_) {
        model_.setConfirmEmptyTrash(false);
    }
    emit dismissed();
}

} // namespace Spacewren
