#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Status_Panels.h"
#include "core/Quorel_Timer.h"
#include "files/Quorel_CFG_Names.h"

#include <QObject>
#include <QString>

#include <optional>

class CFG_Actions;
class Config_Events;
class Configuration_Class;
class Link_Services;
class Settings_Class;

// The step-by-step wizard's course through a first installation, without
// its window: the page shown, the gate of page 1 (link and engine), the
// final wait while the configuration is written, and the loading of a base
// configuration that keeps the car and owner data typed before it.
//
// Pages: 1 connection, 2 car, 3 owner, 4 base configuration, 5 RPM signal,
// 6 petrol injection, 7 gas injectors, 8 auto-calibration.
class Step_Wizard : public QObject
{
    Q_OBJECT
public:
    static constexpr int First_Page = 1, Last_Page = 8;
    static constexpr int Countdown_Start = 5;
    static constexpr int Tick_Ms = 1000;

    Step_Wizard(Link_Services& link, Configuration_Class& config, Config_Events& config_events, CFG_Actions& files,
                QObject* parent = nullptr);
    ~Step_Wizard() override;

    bool Wizard_Open() const { return open_; }
    int Wizard_Step() const { return step_; }
    bool Engine_On() const { return engine_on_; }
    int Wizard_Countdown() const { return countdown_; }
    bool Link_Up() const;
    // The records the window shows: the configuration, the current file
    // (its name is the car number) and the connection panel's state.
    const Configuration_Class& Config() const { return config_; }
    const Settings_Class& Settings() const;
    const Panel_State& Connect_Panel() const;

    // The window was shown / closed (any way).
    void Open();
    void Close();

    // The link came or went (also clears the engine state when it went).
    void Wizard_Link_Changed();
    // Status bit 0 of the live data: the engine runs.
    void Set_Engine_On(bool on);
    void Wizard_Engine_Changed();

    void Back();
    void Next();
    // Pages the installer may move between: 2 .. 8 with the link up and the
    // engine running, else only page 1.
    int First() const;
    int Last() const;
    bool Back_Enabled() const;
    bool Next_Enabled() const;
    // Back, Cancel and the run button rest during the final wait.
    bool Final_Wait() const { return final_wait_; }

    // "Show file list": the Load dialog (it makes the chosen file current),
    // then the file is loaded at once, also while connected, and the RPM
    // divider and level sensor go to the ECU (request 94). Unless the file
    // is the car's own, the car and owner data typed on the earlier pages
    // and the car's file name stay: the base file's name must not become
    // the car number. No file, or one that cannot be read: the message
    // 'Configuration file not selected' and nothing changes.
    bool Load_Base_Configuration();
    Owner_Slot<std::optional<Load_Choice>()> Choose_File;

    // The run button: the window closes and the auto-calibration starts
    // (the app shows its tab; nothing starts with mono injection).
    void Run_Autocalibration();

    Quorel_Timer Timer_SBS;

Q_SIGNALS:
    // The page, the buttons or the countdown changed.
    void Changed();
    // The link or the engine state changed: the status panels follow.
    void Status_Changed();
    // Every mirror takes its Configuration page value.
    void Load_Fields();
    // The window is to close.
    void Close_Requested();
    // Show the AutoCalibration tab and, unless mono, start the run.
    void Start_Autocalibration(bool start_run);

private:
    void Wizard_Show_Step();
    void Timer_SBSTimer();

    void Not_Selected();

    Link_Services& link_;
    Configuration_Class& config_;
    Config_Events& config_events_;
    CFG_Actions& files_;
    bool open_ = false;
    int step_ = First_Page;
    bool engine_on_ = false;
    int countdown_ = 0;
    bool final_wait_ = false;
};
