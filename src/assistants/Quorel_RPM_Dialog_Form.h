// TForm_RPM and TForm_RPM_Scaler: what the two RPM dialogs share.
#pragma once

#include "assistants/Quorel_RPM_Assistants.h"

#include <QDialog>

// What the scaler and the diagnostics dialogs share: the receive hook runs
// while one is open, its own run (search or sweep) hides the close icon and
// holds the main window's pages, and closing it during that run reports
// what the ECU holds and puts the starting values back.
class RPM_Dialog : public QDialog
{
    Q_OBJECT
public:
    RPM_Dialog(RPM_Assistants& rpm, RPM_Assistants::Mode own_run, QWidget* parent);

Q_SIGNALS:
    // Shown or hidden (not when only its close icon changed).
    void Shown(bool shown);
    // Its run began (true) or ended (false).
    void Run_Lock(bool locked);

protected:
    // The dialog's controls from the run's state.
    virtual void Refresh() = 0;
    // From Refresh: whether its own run goes.
    void Show_Running(bool running);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

    RPM_Assistants& rpm_;

private:
    RPM_Assistants::Mode own_run_;
    bool locked_ = false;
    bool changing_icon_ = false;   // hidden and shown again for a new close icon
};
