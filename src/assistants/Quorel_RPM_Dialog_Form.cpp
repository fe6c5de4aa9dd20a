// TForm_RPM and TForm_RPM_Scaler: what the two RPM dialogs share.
#include "assistants/Quorel_RPM_Dialog_Form.h"

#include "widgets/Quorel_Make_Controls_Form.h"

RPM_Dialog::RPM_Dialog(RPM_Assistants& rpm, RPM_Assistants::Mode own_run, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      rpm_(rpm),
      own_run_(own_run)
{
}

void RPM_Dialog::Show_Running(bool running)
{
    if (running == locked_)
        return;
    locked_ = running;
    changing_icon_ = true;
    Show_Close_Icon(this, !running);
    changing_icon_ = false;
    Q_EMIT Run_Lock(running);
}

void RPM_Dialog::showEvent(QShowEvent* event)
{
    // Shown again after its close icon changed: the dialog stayed open.
    if (changing_icon_) {
        QDialog::showEvent(event);
        return;
    }
    rpm_.Set_Dialog_Open(true);
    Refresh();
    QDialog::showEvent(event);
    Q_EMIT Shown(true);
}

void RPM_Dialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (changing_icon_)
        return;
    rpm_.Set_Dialog_Open(false);
    Q_EMIT Shown(false);
}

void RPM_Dialog::reject()
{
    // Closed during its run: the run says what the ECU holds and puts the
    // starting values back.
    if (rpm_.Running() == own_run_)
        rpm_.Dialog_Closed();
    QDialog::reject();
}
