/*
 * Ties the current configuration file to the sequencer and to the user's commands. The constructor
 * claims sequencer instructions, conditions and requests that call Save, Load and the car-number
 * steps, and the destructor releases the same codes. With an ECU connected, loads and saves go
 * through posted requests, and a chosen path waits in chosen_path_. Loading or saving the current
 * file records its stamp, so a later save or an archive rescan can tell that another station
 * rewrote it.
 */
#include "files/Quorel_CFG_Actions.h"

#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_Config_Events.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_Current.h"
#include "files/Quorel_CFG_History.h"
#include "files/Quorel_CFG_Names.h"
#include "language/Quorel_Language_State.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "core/Quorel_Live_Data.h"
#include "settings/Quorel_Settings.h"

#include <QFileInfo>

namespace {

// Instruction 73 keeps at most this many leading characters of the stem: "AB123456X" gives
// "AB123456".
constexpr int Car_Num_Length = 8;
// Cells named in the message after a load; the rest are counted.
constexpr int Named_Cells_Max = 12;

QString Changed_Elsewhere_Message(const QString& path)
{
    return QStringLiteral("The file %1 was changed at another station since it was loaded or saved here.").arg(path);
}

// Fifteen keys give the first 12, joined by commas, plus " and 3 more".
QString Grid_Cells_Message(const QStringList& keys)
{
    QString names = keys.mid(0, Named_Cells_Max).join(QStringLiteral(", "));
    if (keys.size() > Named_Cells_Max)
        names += QStringLiteral(" and %1 more").arg(keys.size() - Named_Cells_Max);
    return QStringLiteral("Correction factors in the file that are out of range were set to the nearest limit, "
                          "and those that are no number were left as they were: %1")
        .arg(names);
}

}   // namespace

CFG_Actions::CFG_Actions(Link_Services& link, Configuration_Class& config, Calibration_Map& map, Factor_Grids& grids,
                         const Live_Data_Record& live_data, Config_Events& config_events)
    : Clients(link.Clock), link_(link), config_(config), map_(map), grids_(grids), live_data_(live_data),
      config_events_(config_events)
{
    // Old client files are read in the selected language's code page.
    Must_Own(Clients.Charset.Own([]() { return Language().Font_Charset; }), "client files' code page");
    Must_Own(Now.Own([]() { return QDateTime::currentDateTime(); }), "history copy time");
    // Another station's save of the current file shows when a rescan finds it.
    connect(&Clients, &Client_Archive::Entries_Changed, this, &CFG_Actions::Archive_Changed);
    Sequencer& seq = link_.Sequence;
    // Sets the ECU controls by the connection state once a file step is done; shared by the
    // callbacks below.
    auto enable_controls = [this]() { link_.Enable_ECU_Controls(link_.ECU_Connected); };
    Must_Own(seq.Commands.Own(Instruction::Save_File, [this]() { Save(); }), "instruction 70");
    Must_Own(seq.Commands.Own(Instruction::Car_Number_From_File,
                              [this]() { config_.Car_Num = Current_Stem().left(Car_Num_Length); }),
             "instruction 73");
    // Also true when no file name is set but the configuration holds a car number.
    Must_Own(seq.Conditions.Own(Condition::File_Name_Differs, [this]() { return Current_Stem() != config_.Car_Num; }),
             "condition 202");
    Must_Own(seq.Conditions.Own(Condition::Save_After_Write, [this]() { return Save_After_Write(); }),
             "condition 203");
    Must_Own(seq.Commands.Own(Instruction::Save_After_Write,
                              [this, enable_controls]() {
                                  // A request posted while the write ran stays: it
                                  // carries an edit the ECU has not had yet.
                                  if (!Save_After_Write())
                                      return;
                                  Save();
                                  enable_controls();
                              }),
             "instruction 77");
    Must_Own(seq.Requests.Own(Request::Load_File,
                              [this, enable_controls]() {
                                  // The path is taken and cleared before loading, so a later
                                  // request 9 without a new choice only re-enables the controls.
                                  const QString path = chosen_path_;
                                  chosen_path_.clear();
                                  if (!path.isEmpty())
                                      Load(path);
                                  enable_controls();
                                  // Transmission follows only a real load, with Transmit_Now set
                                  // and the ECU still connected.
                                  if (!path.isEmpty() && link_.App_Settings.Transmit_Now && link_.ECU_Connected)
                                      link_.Sequence.Build_List(3);
                              }),
             "request 9");
    Must_Own(seq.Requests.Own(Request::Save_File,
                              [this, enable_controls]() {
                                  Save();
                                  enable_controls();
                              }),
             "request 11");
    // Every value list sent counts as a configuration written in this run.
    connect(&link_.Events, &Link_Events::Block_Written, this, [this](quint8 command) {
        // Other written blocks leave Values_Written as it is, and this class never sets it back to
        // false.
        if (command == Written_Block::Configuration_Values)
            Values_Written = true;
    });
    // The car number read from the ECU names the current file.
    connect(&config_events_, &Config_Events::Car_Number_Read, this, &CFG_Actions::Car_Number_Read);
}

CFG_Actions::~CFG_Actions()
{
    // Releases exactly the codes the constructor claimed, so the sequencer no longer calls into
    // this object.
    Sequencer& seq = link_.Sequence;
    for (int code : {Instruction::Save_File, Instruction::Car_Number_From_File, Instruction::Save_After_Write})
        seq.Commands.Release(code);
    for (int code : {Condition::File_Name_Differs, Condition::Save_After_Write})
        seq.Conditions.Release(code);
    for (int code : {Request::Load_File, Request::Save_File})
        seq.Requests.Release(code);
}

QString CFG_Actions::Current_Stem() const { return Strip_Extension(link_.App_Settings.CFG_File_Name); }

bool CFG_Actions::Save_After_Write() const { return !Current_Stem().isEmpty() && Values_Written; }

CFG_Load_Scope CFG_Actions::Load_Scope() const
{
    return CFG_Load_Scope_For(link_.App_Settings.Save_Load_Data,
                              Visible_Tab.Owned() ? Visible_Tab() : CFG_Load_Tab::Configuration);
}

void CFG_Actions::Report(const QString& error)
{
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text, error, Message_Window::Colour_Red);
}

CFG_Save_Options CFG_Actions::Save_Options() const
{
    CFG_Save_Options options;
    // The remark texts follow the English_Menu setting, and the error word is taken from the live
    // data at the moment of saving.
    options.Text = CFG_Text_Lookup(link_.App_Settings.English_Menu);
    options.Error_Word = live_data_.Errors;
    options.Charset = Language().Font_Charset;
    for (auto& [key, value] : grids_.File_Keys())
        options.Grids.push_back({key, value});
    return options;
}

// A file changed elsewhere is still saved; the message only informs the user, and a confirmation
// given in Save_Requested suppresses it.
CFG_Save_Result CFG_Actions::Save()
{
    // Saved over all the same (the ECU's values are what was just written,
    // or the installer confirmed); the other station's save stays in its
    // history copy.
    if (Current_Changed_Elsewhere() && !overwrite_confirmed_)
        Report(Changed_Elsewhere_Message(Current_CFG_Path(link_.App_Settings)) +
               QStringLiteral(" This save replaces it; the other station's save stays in its history copy."));
    // The confirmation is spent by this save whatever its outcome, so it never carries over to a
    // later one.
    overwrite_confirmed_ = false;
    const CFG_Save_Result result =
        Save_Current_CFG(link_.App_Settings, config_, map_, CFG_Date_Today(), Save_Options());
    if (!result.Ok) {
        Report(result.Error);
    } else {
        // After a good write, the new stamp is taken so that this station's own write is never
        // reported as a change elsewhere, and the archive learns the new bytes.
        link_.App_Settings.CFG_Car_Num_Edited = false;
        Note_Stamp(result.Path);
        Clients.File_Written(result.Path, result.Bytes);
        Make_History_Copy(result);
        Q_EMIT config_events_.Config_Changed();   // the date of saving
    }
    return result;
}

void CFG_Actions::Note_Stamp(const QString& path)
{
    stamp_path_ = path;
    // A failed Stat leaves stamp_known_ false, so if the file exists later it counts as changed;
    // each new stamp allows one new report.
    stamp_known_ = Clients.File_System().Stat(path, stamp_);
    change_reported_ = false;
}

bool CFG_Actions::Current_Changed_Elsewhere()
{
    const QString path = Current_CFG_Path(link_.App_Settings);
    // Only the file whose stamp was noted is checked; after a switch to another current file, or
    // after Forget_Stamp, nothing is reported.
    if (stamp_path_.isEmpty() || path != stamp_path_)
        return false;
    Client_File_Stamp now;
    const bool exists = Clients.File_System().Stat(path, now);
    if (!exists)
        return false;
    return !stamp_known_ || !(now == stamp_);
}

void CFG_Actions::Archive_Changed(const Client_Archive_Change& change)
{
    // One message per noted stamp: change_reported_ stays set until Note_Stamp runs again.
    if (stamp_path_.isEmpty() || change_reported_)
        return;
    const QString name = link_.App_Settings.CFG_File_Name;
    bool current = false;
    // Only an added or replaced entry that carries the current file's name triggers the stamp
    // check.
    for (const auto& [old_entry, new_entry] : change.Replaced)
        current = current || new_entry->File_Name == name;
    for (const Client_Entry_Ptr& entry : change.Added)
        current = current || entry->File_Name == name;
    if (current && Current_Changed_Elsewhere()) {
        change_reported_ = true;
        Report(Changed_Elsewhere_Message(stamp_path_));
    }
}

void CFG_Actions::Make_History_Copy(const CFG_Save_Result& saved)
{
    const QFileInfo file(saved.Path);
    // The copy is made from the bytes just written, in the saved file's folder.
    const History_Result copy = History_Copy(file.path(), file.fileName(), saved.Bytes, Now(), &copies_made_);
    if (!copy.Error.isEmpty())
        Report(copy.Error);
}

CFG_Save_Result CFG_Actions::Write_Temp()
{
    const Settings_Class& settings = link_.App_Settings;
    // Unlike Save, this leaves the stamp, the client archive and the car-number edit flag
    // untouched.
    const CFG_Save_Result result =
        Write_Temp_CFG(settings.CFG_File_Path, settings.Program_Folder(), config_, map_, Save_Options());
    if (!result.Ok)
        Report(result.Error);
    else
        Make_History_Copy(result);
    return result;
}

void CFG_Actions::Read_Grids(const CFG_Load_Result& result)
{
    if (!result.Found || !result.Grids_In_Scope)
        return;
    const QStringList named =
        grids_.Read_File_Keys([&result](const QString& key) { return result.File.Ini_Read_Text(key); });
    if (!named.isEmpty())
        Report(Grid_Cells_Message(named));
}

bool CFG_Actions::Load(const QString& path)
{
    // An empty path means the current file; any other path drops the stamp, so no change is
    // tracked for it.
    const QString file = path.isEmpty() ? Current_CFG_Path(link_.App_Settings) : path;
    // The stamp before the read: a change during it shows at the next save.
    if (file == Current_CFG_Path(link_.App_Settings))
        Note_Stamp(file);
    else
        Forget_Stamp();
    const CFG_Load_Result result = Load_CFG_File(file, config_, map_, Load_Scope(), link_.ECU_Connected,
                                                 link_.App_Settings.Name_Block_PIC, Language().Font_Charset);
    // A file that is there but was not read (unreadable, far too large).
    if (!result.Found && !result.File.Error().isEmpty())
        Report(result.File.Error());
    Read_Grids(result);
    // Config_Changed depends on what was read, while File_Loaded and the reset of the edit flag
    // need only a found file.
    if (result.Config_Read || result.Map_Read)
        Q_EMIT config_events_.Config_Changed();
    if (result.Found) {
        link_.App_Settings.CFG_Car_Num_Edited = false;
        Q_EMIT config_events_.File_Loaded();
    }
    return result.Found;
}

void CFG_Actions::Load_Chosen(const QString& path)
{
    if (!link_.ECU_Connected) {
        Load(path);
        return;
    }
    chosen_path_ = path;
    link_.Post_Request(Request::Load_File);
}

void CFG_Actions::Save_Requested()
{
    // Without a current file name, the Save dialog must exist and supply one, or nothing happens.
    if (Current_Stem().isEmpty() && (!Choose_Save_Name.Owned() || !Choose_Save_Name()))
        return;
    // A refusal cancels the save; an acceptance keeps Save from reporting the overwrite again.
    if (Confirm_Overwrite_Changed.Owned() && Current_Changed_Elsewhere()) {
        if (!Confirm_Overwrite_Changed(Current_CFG_Path(link_.App_Settings)))
            return;
        overwrite_confirmed_ = true;
    }
    if (link_.ECU_Connected)
        link_.Post_Request(Request::Save_File);
    else
        Save();
}

void CFG_Actions::Load_Last_File(Configuration_Class& config)
{
    // Loads into the given configuration with the ECU taken as disconnected, and emits no
    // Config_Changed.
    Note_Stamp(Current_CFG_Path(link_.App_Settings));
    const CFG_Load_Result result = Load_CFG_File(Current_CFG_Path(link_.App_Settings), config, map_, Load_Scope(),
                                                 false, link_.App_Settings.Name_Block_PIC, Language().Font_Charset);
    Read_Grids(result);
    if (result.Found)
        Q_EMIT config_events_.File_Loaded();
}

void CFG_Actions::Car_Number_Read(const QString& car_num)
{
    Settings_Class& settings = link_.App_Settings;
    // With the name cleared Current_Stem is empty, so condition 203 stays false.
    if (car_num.isEmpty()) {
        settings.CFG_File_Name.clear();
        return;
    }
    // Only the car and owner data are reread, after the stamp is noted.
    settings.CFG_File_Name = CFG_Name_For_Car_Num(car_num);
    Note_Stamp(Current_CFG_Path(settings));
    Load_CFG_Car_Data(Current_CFG_Path(settings), config_, Language().Font_Charset);
}
