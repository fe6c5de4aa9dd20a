// TForm_PSW: the configuration password dialog.
#pragma once

#include "core/Quorel_Owner.h"

#include <QDialog>

#include <functional>
#include <memory>

class Password_Control;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Texts_Listener;

// TForm_PSW: the configuration password's dialog. Shows one of its four
// panels as Password_Control says and hands it every input; the boxes
// refuse characters the ECU cannot keep.
class TForm_PSW : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_PSW(Password_Control& control, QWidget* parent = nullptr);
    ~TForm_PSW() override;

    // "Are you sure" (Yes: true); unowned, a message box over the dialog asks.
    Owner_Slot<bool(QWidget* over)> Confirm;
    // Shows the dialog centred over its owner (the Configuration tab's
    // password button and the connection).
    void Open_Centred();
    void Apply_Texts();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Refresh();
    void Limit_Owner_Box(QWidget* box);
    void Comment_Changed();
    bool Confirmed();

    Password_Control& control_;
    QFrame* Panel_PSW_Check = nullptr;
    QFrame* Panel_PSW_Set = nullptr;
    QFrame* Panel_PSW_Warning = nullptr;
    QFrame* Panel_PSW_Ok = nullptr;
    QLabel* Label_PSW_Check = nullptr;   // the input prompt
    QLineEdit* Edit_PSW_Input = nullptr;
    QPushButton* Button_PSW_Check = nullptr;
    QCheckBox* CheckBox_PSW_Save = nullptr;
    QPushButton* Button_PSW_Default = nullptr;
    QPlainTextEdit* Memo_PSW = nullptr;
    QLabel* Label_PSW_Input = nullptr;
    QLineEdit* Edit_PSW_pass1 = nullptr;
    QLabel* Label_PSW_pass2 = nullptr;
    QLineEdit* Edit_PSW_pass2 = nullptr;
    QLabel* Label_PSW_Date = nullptr;
    QLabel* Label_PSW_Date_Set = nullptr;
    QLabel* Label_PSW_Name = nullptr;
    QLineEdit* Edit_PSW_Name = nullptr;
    QLabel* Label_PSW_Phone = nullptr;
    QLineEdit* Edit_PSW_Phone = nullptr;
    QLabel* Label_PSW_Comm = nullptr;
    QPlainTextEdit* Memo_PSW_Comm = nullptr;
    QLabel* Label_PSW_Cnt = nullptr;
    QPushButton* Button_PSW_Set = nullptr;
    QPushButton* Button_PSW_Clr = nullptr;
    QLabel* Label_PSW_Warning = nullptr;
    QPushButton* Button_PSW_Setting = nullptr;
    QPushButton* Button_PSW_Cancel = nullptr;
    QLabel* Label_PSW_Result = nullptr;
    int comment_limit_ = 0;
    bool refreshing_ = false;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Shows the password dialog when dialog is that dialog.
void Open_Password_Dialog(QDialog* dialog);
