// TForm_QG_Drive: the test drive.

#pragma once

#include "scope/Quorel_Test_Drive.h"

#include <QDialog>

#include <memory>

class Live_Decoder;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class Texts_Listener;
struct Live_Data_Record;

// The test drive dialog: shows the state Test_Drive holds and hands it the
// user's clicks and the engine speed of every live sample.
class TForm_QG_Drive : public QDialog
{
    Q_OBJECT
public:
    TForm_QG_Drive(Quorel_Clock& clock, Live_Decoder& live, const Live_Data_Record& live_data,
                   QWidget* parent = nullptr);
    ~TForm_QG_Drive() override;

    // Shows the dialog and brings it to the front (Button_OSC_Test_Drive).
    void Open();
    // Title, captions and the Set button's hint in the selected language.
    void Apply_Texts();

    Test_Drive Drive;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Refresh();

    const Live_Data_Record& live_data_;
    QRadioButton* RadioButton_Drive_RPM;
    QRadioButton* RadioButton_Drive_Speed;
    QLabel* Label_Drive_RPM;
    QLabel* Label_Drive_Speed;
    QLabel* Label_Drive_From;
    QLabel* Label_Drive_To;
    QSpinBox* SpinEdit_Drive_RPM_From;
    QSpinBox* SpinEdit_Drive_RPM_To;
    QSpinBox* SpinEdit_Drive_Speed_From;
    QSpinBox* SpinEdit_Drive_Speed_To;
    QPushButton* Button_Drive_Set;
    QLabel* Label_Drive_Set_Right;
    QLabel* Label_Drive_Set_Up1;
    QLabel* Label_Drive_Set_Up2;
    QLabel* Label_Drive_RPM_Current;
    QFrame* Panel_Drive_Time;
    QLabel* Label_Drive_Time;
    QLabel* Label_Drive_Current_Time;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Opens the test drive dialog when dialog is that dialog; a plain shell
// stays shut.
void Open_Test_Drive(QDialog* dialog);
