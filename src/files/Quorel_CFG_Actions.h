#pragma once

#include "core/Quorel_Owner.h"
#include "files/Quorel_CFG_History.h"
#include "files/Quorel_CFG_Load.h"
#include "files/Quorel_CFG_Save.h"
#include "files/Quorel_Client_Archive.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class Calibration_Map;
class Config_Events;
class Configuration_Class;
class Factor_Grids;
class Link_Services;
struct Live_Data_Record;

// The configuration file as the program uses it: saving and loading the
// current file, the car number read from the ECU naming the client file,
// and the sequencer's file steps (commands 54, 70, 73, 77, conditions 202
// and 203, requests 9 and 11). Errors go to the message window.
class CFG_Actions : public QObject
{
public:
    // The error word of the last live data goes into every save.
    CFG_Actions(Link_Services& link, Configuration_Class& config, Calibration_Map& map, Factor_Grids& grids,
                const Live_Data_Record& live_data, Config_Events& config_events);
    ~CFG_Actions() override;

    // Saves Config_Data, the correction grids and the map into the current
    // file, then its dated history copy. A history folder that cannot be
    // made is reported; the file stays saved (Ok).
    CFG_Save_Result Save();
    // "Temp.cfg" before a firmware upload, with the grids and its history copy.
    CFG_Save_Result Write_Temp();
    // The time the history copies are named after.
    Owner_Slot<QDateTime()> Now;
    // Loads a file (the current one when path is empty) with the scope the
    // settings and the visible tab give; the grids with the configuration.
    // Grid cells held to their range or refused are named in the message
    // window. True when the file was there.
    bool Load(const QString& path = QString());
    // The file the Load dialog chose: at once without an ECU, through the
    // sequencer (request 9) with one, then transmitted when "Transmit_Now"
    // is on.
    void Load_Chosen(const QString& path);
    // Save key and button: at once without an ECU, request 11 with one.
    // Without a current file name (no car number) the Save dialog asks for
    // one first; cancelled, nothing is saved. A current file changed at
    // another station since it was loaded or saved here is overwritten
    // only when Confirm_Overwrite_Changed says so (when owned).
    void Save_Requested();
    // Asked with the file's path; true: overwrite.
    Owner_Slot<bool(const QString&)> Confirm_Overwrite_Changed;
    // The current file was changed at another station since this one
    // loaded or saved it (found at a save, or when the archive's rescan
    // brought its new entry).
    bool Current_Changed_Elsewhere();
    // The Save dialog: true when a name was chosen and made current.
    Owner_Slot<bool()> Choose_Save_Name;

    // At start-up, after the defaults: the last used file.
    void Load_Last_File(Configuration_Class& config);

    // What a save writes besides the record: remarks, error keys, grids.
    CFG_Save_Options Save_Options() const;

    // The car number read from the ECU: empty clears the current file name,
    // otherwise the client file of that number becomes current and its car
    // and owner data are read again.
    void Car_Number_Read(const QString& car_num);

    // The client files' car and owner keys, for the clients database and
    // the client search.
    Client_Archive Clients;

    // A configuration value has been sent to the ECU in this run.
    bool Values_Written = false;

    // Which tab is visible (loading with "Save_Load_Data" off); unowned,
    // the Configuration tab.
    Owner_Slot<CFG_Load_Tab()> Visible_Tab;

private:
    QString Current_Stem() const;
    // Condition 203: a file name is set and values were written this run.
    bool Save_After_Write() const;
    CFG_Load_Scope Load_Scope() const;
    void Read_Grids(const CFG_Load_Result& result);
    void Report(const QString& error);
    void Make_History_Copy(const CFG_Save_Result& saved);
    // The current file's stamp as this station last read or wrote it.
    void Note_Stamp(const QString& path);
    void Forget_Stamp() { stamp_path_.clear(); }
    void Archive_Changed(const Client_Archive_Change& change);

    Link_Services& link_;
    Configuration_Class& config_;
    Calibration_Map& map_;
    Factor_Grids& grids_;
    const Live_Data_Record& live_data_;
    Config_Events& config_events_;
    QString chosen_path_;
    History_Copies_Made copies_made_;
    QString stamp_path_;
    Client_File_Stamp stamp_;
    bool stamp_known_ = false;
    bool change_reported_ = false;
    bool overwrite_confirmed_ = false;
};
