// TForm_SBS: the step-by-step wizard.
#pragma once

#include "config/Quorel_Configuration.h"

#include <QDialog>
#include <QRect>

#include <memory>
#include <vector>

class CFG_Editor;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Step_Wizard;
class Texts_Listener;
enum class Option_List;
struct Live_Data_Record;

// The step-by-step wizard window: eight pages shown one at a time. It keeps
// no data: every field shows its Config_Data field and a change goes
// through the configuration editor, so the editor's limits, enabling rules
// and transmission apply as they do on the Configuration page, which shows
// the change because it follows the editor.
class TForm_SBS : public QDialog
{
    Q_OBJECT
public:
    TForm_SBS(Step_Wizard& wizard, CFG_Editor& editor, const Live_Data_Record& live, QWidget* parent = nullptr);
    ~TForm_SBS() override;

    void Apply_Texts();
    // Every field takes its Config_Data value.
    void Wizard_Load_Fields();
    // The live decode: the current RPM on the RPM page.
    void Show_RPM();
    // The detection dialog closed: its button comes up.
    void Inject_Detect_Closed();

Q_SIGNALS:
    // "Pulse scaler": the scaler dialog.
    void Scaler_Requested();
    // The detection button went down (open the dialog over this window) or up.
    void Inject_Detect_Toggled(bool down);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    class Field_Spin;
    enum class Caption_Kind
    {
        Title,
        Label,
        Button,
    };
    struct Caption_Entry
    {
        QWidget* Control;
        const char* Key;
        Caption_Kind Kind;
    };
    struct Text_Binding
    {
        QLineEdit* Edit;
        QString Configuration_Class::*Member;
    };

    void Build();
    void Build_Connect_Page();
    void Build_Car_Page();
    void Build_Owner_Page();
    void Build_Config_Page();
    void Build_RPM_Page();
    void Build_Petrol_Page();
    void Build_Gas_Page();
    void Build_ACB_Page();
    void Build_Buttons();
    QGroupBox* Page(int step, const char* name, const char* key, int width, int height);
    QGroupBox* Box(QWidget* parent, const char* name, const char* key, const QRect& geometry);
    QLabel* Label(QWidget* parent, const char* name, const char* key, const QRect& geometry);
    QPushButton* Button(QWidget* parent, const char* name, const char* key, const QRect& geometry);
    QLineEdit* Edit(QWidget* parent, const char* name, const QRect& geometry);
    // A text field of pages 2 and 3 with its caption, bound to its field.
    QLineEdit* Text_Field(QWidget* parent, int row);
    QComboBox* List(QWidget* parent, const char* name, const QRect& geometry, Option_List list, int entries);
    Field_Spin* Spin(QWidget* parent, const char* name, const char* edit_name, const QRect& geometry,
                     int Configuration_Class::*member);

    void Refresh();
    void Refresh_Status();
    // Every field from the record, the editor's rules and the current file.
    void Show_Fields();
    void Show_Labels();
    void Car_Num_Edited();
    bool Edit_Key(QLineEdit* edit, int key);
    bool Window_Key(int key);
    void Focus_Field(QWidget* field);

    Step_Wizard& wizard_;
    CFG_Editor& editor_;
    const Live_Data_Record& live_;
    QWidget* Panel_SBS = nullptr;
    std::vector<QGroupBox*> pages_;
    std::vector<Caption_Entry> captions_;
    std::vector<Text_Binding> texts_;
    std::vector<Field_Spin*> spins_;
    QLabel* Panel_SBS_ConnectStatus = nullptr;
    QLabel* Panel_SBS_EngineStatus = nullptr;
    QLabel* Label_SBS_Car_File = nullptr;
    QLabel* Label_SBS_Car_Injectors = nullptr;
    QLabel* Label_SBS_Car_Date_Current = nullptr;
    QLabel* Label_SBS_Car_Date_Save = nullptr;
    QLabel* Label_SBS_RPM_Current = nullptr;
    QLabel* Label_SBS_About_Technic = nullptr;
    QLineEdit* Edit_SBS_Car_Num = nullptr;
    QPlainTextEdit* Memo_SBS_Comments = nullptr;
    QComboBox* ComboBox_SBS_RPM_Divider = nullptr;
    QComboBox* ComboBox_SBS_Inject_Type = nullptr;
    QRadioButton* radios_[3] = {};
    QLabel* radio_labels_[3] = {};
    QPushButton* Button_SBS_Back = nullptr;
    QPushButton* Button_SBS_Next = nullptr;
    QPushButton* Button_SBS_Cancel = nullptr;
    QPushButton* Button_SBS_Start_ACB = nullptr;
    QPushButton* Button_SBS_Inject_Detect = nullptr;
    std::vector<QLineEdit*> car_fields_, owner_fields_;
    std::vector<QWidget*> car_dependent_;
    bool showing_ = false;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Opens the wizard when dialog is that window; a plain shell stays shut.
void Open_Step_Wizard(QDialog* dialog);
