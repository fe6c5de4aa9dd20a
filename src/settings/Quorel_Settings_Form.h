// TForm_QuorelGAS, TabSheet_Settings: the Settings tab.

#pragma once

#include "widgets/Quorel_Page.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class Settings_Class;
class Texts_Listener;

// The controls of the Settings tab (TabSheet_Settings), placed by absolute
// geometry on the given page and bound to the settings record: every control
// writes its field at once; the file is written only on "Save" and at exit.
class Settings_Page : public QObject, public Quorel_Page
{
    Q_OBJECT
public:
    Settings_Page(QWidget* page, Settings_Class& settings);
    ~Settings_Page() override;

    // Captions and hints of the tab from the selected language; runs at
    // creation and after each change of language, "English_Menu" or hints.
    void Apply_Texts();
    // D, L and S: the three buttons.
    bool Page_Key(const Hot_Key& key) override;
    // Values changed elsewhere (the General tab's averaging marks) show.
    void Page_Shown() override { Settings_Show(); }

    // Puts the record's values into the controls.
    void Settings_Show();
    // The languages offered; the selected one is added when missing.
    void Set_Language_List(const QStringList& languages);

    // "&Default", "&Load", "&Save"; also hot keys D, L, S on the tab.
    void Defaults();
    void Load();
    void Save();

    // Before "Save" writes: the window puts its place and shown tab into the
    // record. Unowned, the record's values are written as they are.
    Owner_Slot<void()> Window_State_To_Record;

    // The port's name and "Setup Port", which the port search and the
    // window's port setup keep up to date.
    QLineEdit* Port_Name_Edit() const { return Edit_Port_Name; }
    QPushButton* Setup_Port_Button() const { return Button_Setup_Port; }

Q_SIGNALS:
    void Setup_Port_Clicked();
    void Setup_Font_Clicked();
    // "Default" or "Load" changed the settings: fonts and margins follow.
    void Settings_Reloaded();
    void Form_Style_Changed(bool on);
    void Show_Hint_Changed(bool on);
    void Reply_Delay_Changed(int value);
    void Delay_Compensation_Changed(int value);
    void Language_Changed(const QString& language);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply_Language_Settings();
    QCheckBox* Make_Check(const char* box_name, const char* label_name, const QString& caption, int x, int y,
                          int label_width);
    QSpinBox* Make_Delay_Spin(const char* name, const QString& caption, int low, int high, int x, int y,
                              bool visible);
    void Build_Link_Column();
    void Build_Language_Column();
    void Build_Averaging_Group(int x, int y);
    void Colour_Reply_Delay();
    void Update_Load_Button();

    QWidget* page_;
    Settings_Class& settings_;

    QLineEdit* Edit_Port_Name = nullptr;
    QPushButton* Button_Setup_Port = nullptr;
    QCheckBox* CheckBox_Search_Port = nullptr;
    QSpinBox* Edit_Reply_Delay = nullptr;
    QSpinBox* Edit_INI_Delay_Compensation = nullptr;
    QCheckBox* CheckBox_SaveLoadData = nullptr;
    QCheckBox* CheckBox_Transmit_Now = nullptr;
    QCheckBox* CheckBox_Form_Style = nullptr;
    QCheckBox* CheckBox_Show_Hint = nullptr;
    QCheckBox* CheckBox_checkPassword = nullptr;
    QComboBox* ComboBox_Language = nullptr;
    QCheckBox* CheckBox_English_Menu = nullptr;
    QPushButton* Button_Setup_Font = nullptr;
    QGroupBox* GroupBox_SET_Averaging = nullptr;
    QCheckBox* CheckBox_GEN_Averaging = nullptr;
    QSpinBox* Edit_GEN_Averaging = nullptr;   // with its up-down
    QCheckBox* CheckBox_GEN_Press_Averange = nullptr;
    QPushButton* Button_INI_Default = nullptr;
    QPushButton* Button_INI_Load = nullptr;
    QPushButton* Button_INI_Save = nullptr;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
