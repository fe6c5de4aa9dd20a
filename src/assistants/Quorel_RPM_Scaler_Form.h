// TForm_RPM_Scaler: the RPM scaler dialog.
#pragma once

#include "assistants/Quorel_RPM_Dialog_Form.h"

#include <memory>

class Configuration_Class;
class QLabel;
class QPushButton;
class Texts_Listener;
struct Live_Data_Record;

// The scaler dialog: starts and stops the automatic search and shows its
// progress and result. While it is open the main window takes no input.
class TForm_RPM_Scaler : public RPM_Dialog
{
    Q_OBJECT
public:
    TForm_RPM_Scaler(RPM_Assistants& rpm, const Configuration_Class& config, const Live_Data_Record& live,
                     QWidget* parent = nullptr);
    ~TForm_RPM_Scaler() override;

    void Open();
    void Apply_Texts();

private:
    void Build();
    void Refresh() override;
    void Start_Stop(bool down);
    void Receive_Event();

    const Configuration_Class& config_;
    const Live_Data_Record& live_;
    QLabel* Label_RPM_RPM;
    QLabel* Label_RPM_Scaler;
    QLabel* Label_RPM_Sensitiv;
    QLabel* Panel_RPM_RPM;
    QLabel* Panel_RPM_Scaler;
    QLabel* Panel_RPM_Sensitiv;
    QLabel* Panel_RPM_Comments;
    QLabel* Label_RPM_RPM_Data;
    QLabel* Label_RPM_Scaler_Data;
    QLabel* Label_RPM_Sensitiv_Data;
    QLabel* Label_RPM_Comments;
    QLabel* Image_RPM_Scaler_Time;
    QPushButton* Button_RPM_StartStop;
    int busy_step_ = 0;
    bool shown_result_ = false;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Opens the scaler dialog when dialog is that dialog; a plain shell stays shut.
void Open_RPM_Scaler(QDialog* dialog);
