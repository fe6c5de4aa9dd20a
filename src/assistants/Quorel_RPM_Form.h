// TForm_RPM: the RPM diagnostics dialog.
#pragma once

#include "assistants/Quorel_RPM_Dialog_Form.h"

#include <memory>

class Configuration_Class;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class RPM_Chart_Widget;
class Settings_Class;
class Texts_Listener;
struct Live_Data_Record;

// The RPM diagnostics dialog: the current speed, the prescaler and the
// threshold by hand, and the threshold sweep with its chart.
class TForm_RPM : public RPM_Dialog
{
    Q_OBJECT
public:
    TForm_RPM(RPM_Assistants& rpm, Configuration_Class& config, const Live_Data_Record& live,
              Settings_Class& settings, QWidget* parent = nullptr);
    ~TForm_RPM() override;

    // Button_CFG_RPM_set: opens the dialog, or closes it when open.
    void Toggle();
    void Apply_Texts();

private:
    void Build();
    void Refresh() override;
    void Start_Stop(bool down);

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
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Button_CFG_RPM_set pressed: opens or closes the diagnostics dialog when
// dialog is that dialog, and keeps the button down while it is open.
void Toggle_RPM_Diagnostics(QDialog* dialog, QAbstractButton* button);
