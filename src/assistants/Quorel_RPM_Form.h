#pragma once

#include <QDialog>

#include <memory>

class Configuration_Class;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class RPM_Assistants;
class RPM_Chart_Widget;
class Settings_Class;
class Texts_Listener;
struct Live_Data_Record;

// The RPM diagnostics dialog: the current speed, the prescaler and the
// threshold by hand, and the threshold sweep with its chart.
class TForm_RPM : public QDialog
{
    Q_OBJECT
public:
    TForm_RPM(RPM_Assistants& rpm, Configuration_Class& config, const Live_Data_Record& live,
              Settings_Class& settings, QWidget* parent = nullptr);
    ~TForm_RPM() override;

    // Button_CFG_RPM_set: opens the dialog, or closes it when open.
    void Toggle();
    void Apply_Texts();

Q_SIGNALS:
    // Shown or hidden: Button_CFG_RPM_set follows, down while it is open.
    void Shown(bool shown);
    // A sweep began (true) or ended (false): the close icon goes while it
    // runs, and the main window's page control takes no input.
    void Run_Lock(bool locked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    void Build();
    void Refresh();
    void Start_Stop(bool down);

    RPM_Assistants& rpm_;
    Configuration_Class& config_;
    const Live_Data_Record& live_;
    Settings_Class& settings_;
    QLabel* Label_RPM_RPM;
    QLabel* Label_RPM_Scaler;
    QLabel* Label_RPM_Sensitiv;
    QLabel* Label_RPM_Time;
    QLabel* Panel_RPM_Current;
    QComboBox* ComboBox_RPM_Source;
    QSpinBox* UpDown_RPM_Sensitiv;
    QSpinBox* UpDown_RPM_Timer;
    QLabel* Image_Sensitive_Wait;
    RPM_Chart_Widget* Image_RPM;
    QPushButton* Button_RPM_StartStop;
    int busy_step_ = 0;
    bool locked_ = false;
    bool changing_icon_ = false;   // hidden and shown again for a new close icon
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Button_CFG_RPM_set pressed: opens or closes the diagnostics dialog when
// dialog is that dialog, and keeps the button down while it is open.
void Toggle_RPM_Diagnostics(QDialog* dialog, QAbstractButton* button);
