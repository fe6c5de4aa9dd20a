#pragma once

#include <QDialog>

#include <memory>

class Configuration_Class;
class QLabel;
class QPushButton;
class RPM_Assistants;
class Texts_Listener;
struct Live_Data_Record;

// The scaler dialog: starts and stops the automatic search and shows its
// progress and result. While it is open the main window takes no input.
class TForm_RPM_Scaler : public QDialog
{
    Q_OBJECT
public:
    TForm_RPM_Scaler(RPM_Assistants& rpm, const Configuration_Class& config, const Live_Data_Record& live,
                     QWidget* parent = nullptr);
    ~TForm_RPM_Scaler() override;

    void Open();
    void Apply_Texts();

Q_SIGNALS:
    // A search began (true) or ended (false): the close icon goes while it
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
    void Receive_Event();

    RPM_Assistants& rpm_;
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
    bool locked_ = false;
    bool changing_icon_ = false;   // hidden and shown again for a new close icon
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Opens the scaler dialog when dialog is that dialog; a plain shell stays shut.
void Open_RPM_Scaler(QDialog* dialog);
