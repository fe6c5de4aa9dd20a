// TForm_QuorelGAS, TabSheet_AutoCalibration: the AutoCalibration tab.

#pragma once

#include "core/Quorel_Owner.h"
#include "widgets/Quorel_Page.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <memory>

class Auto_Calibration;
class ACB_Script_Settings;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class Settings_Class;
class Texts_Listener;
struct Live_Data_Record;

// The AutoCalibration tab: the run's prompt, gauge and means, Start/Stop
// (also the S key), the run switches and the script editor. The run and
// the script data live in the core; this page shows them and passes the
// user's input on.
class AutoCLB_Page : public QWidget, public Quorel_Page
{
    Q_OBJECT
public:
    static constexpr int Designed_Width = 768, Designed_Height = 420;
    static inline const QRect Lambda_Chart_Rect{396, 250, 360, 120};

    AutoCLB_Page(QWidget* tab, Auto_Calibration& run, ACB_Script_Settings& scripts, Settings_Class& settings,
                 const Live_Data_Record& live);
    ~AutoCLB_Page() override;

    // Indicator windows 2 and 3 by double click on the means.
    Owner_Slot<void(int)> Open_Indicator;
    // The configuration's lambda switch, mono injection and injector count.
    Owner_Slot<bool()> Lambda_On;
    Owner_Slot<bool()> Mono_Inject;
    Owner_Slot<int()> Inject_Num;
    // Whether the ECU is connected: Start/Stop needs it.
    Owner_Slot<bool()> Link_Up;

    bool Page_Key(const Hot_Key& key) override;
    QStringList ECU_Controls() const override { return {QStringLiteral("Button_ACB_StartStop")}; }
    void Page_Shown() override;
    void Show_Live() override;

    // Script editor actions (the buttons call these).
    void Select_Script_Set(int index);
    void Add_Symbol();
    void Add_Plus();
    void Clear_Symbol();
    void Clear_All();
    void Default_Script();
    void Select_Step(int step, bool down);
    void Refresh_ACB_Tab();
    void Analyse_Script();
    QString Edited_Script() const { return edited_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Build_Run_View();
    void Build_Script_Set();
    void Build_Script_Editor();
    void Apply_Texts();
    void Show_State();
    void Editor_Shown(bool shown);
    void Step_Value_Changed();
    void Show_Step_Values();

    Auto_Calibration& run_;
    ACB_Script_Settings& scripts_;
    Settings_Class& settings_;
    const Live_Data_Record& live_;
    QString edited_;
    int selected_step_ = 1;
    bool showing_ = false;
    std::unique_ptr<Texts_Listener> texts_listener_;

public:
    QLabel* Label_ACB_Prompt = nullptr;
    QProgressBar* Gauge_ACB_Process = nullptr;
    QLabel* Label_ACB_Process = nullptr;
    QPushButton* Button_ACB_StartStop = nullptr;
    QLabel* Label_ACB_Pet_Pet = nullptr;
    QLabel* Panel_ACB_Pet_Pet = nullptr;
    QLabel* Label_ACB_Pet_Gas = nullptr;
    QLabel* Panel_ACB_Pet_Gas = nullptr;
    QLabel* Label_ACB_Gas = nullptr;
    QLabel* Panel_ACB_Gas = nullptr;
    QLabel* Label_ACB_RPM = nullptr;
    QLabel* Panel_ACB_RPM = nullptr;
    QLabel* Label_ACB_Lambda = nullptr;
    QLabel* Panel_ACB_Lambda = nullptr;
    QWidget* Panel_ACB_Penel = nullptr;
    QLabel* Panel_ACB = nullptr;
    QCheckBox* CheckBox_ACB_Animate = nullptr;
    QLabel* Label_ACB_Animate = nullptr;
    QCheckBox* CheckBox_ACB_Default_CLB = nullptr;
    QLabel* Label_ACB_Default_CLB = nullptr;
    QComboBox* ComboBox_ACB_Script = nullptr;
    QLabel* Label_ACB_SCR_Type_Name = nullptr;
    QLabel* Label_ACB_SCR_Type = nullptr;
    QLabel* Label_ACB_SCR_Order_Name = nullptr;
    QLabel* Label_ACB_SCR_Order = nullptr;
    QPushButton* Button_ACB_Script = nullptr;
    QPushButton* Button_ACB_Save = nullptr;
    QPushButton* Button_ACB_Load = nullptr;
    // The script editor.
    QWidget* Panel_ACB_Script = nullptr;
    QLabel* Label_ACB_SCR = nullptr;
    QSpinBox* UpDown_ACB_SCR_Inject = nullptr;
    QPushButton* Button_ACB_SCR_Add_Symbol = nullptr;
    QPushButton* Button_ACB_SCR_Add_plius = nullptr;
    QPushButton* Button_ACB_SCR_Clear_Symbol = nullptr;
    QPushButton* Button_ACB_SCR_Clear_All = nullptr;
    QPushButton* Button_ACB_SCR_Default = nullptr;
    std::array<QPushButton*, 6> Step_Buttons{};
    std::array<QLabel*, 6> Step_Labels{};
    QSpinBox* UpDown_ACB_Pause = nullptr;
    QSpinBox* UpDown_ACB_Stabil_Time = nullptr;
    QSpinBox* UpDown_ACB_Compar_Range = nullptr;
};
