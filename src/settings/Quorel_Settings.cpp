/*
 * Keeps every key of the settings file in one table of rows. Each row names a record member, or a
 * group of keys with its own code, together with its default, its clamping range, when it is reset
 * and which writes store it. The constructor applies every row's default. Settings_Create applies
 * the start-only and Default-button rows again and then reads the file, while Settings_Defaults
 * applies only the Default-button rows. Reads walk the table and overwrite only the members whose
 * keys the file holds, clamping numbers. Writes walk the same table in order, choose rows by their
 * place, and set Load_Available again once the file is saved.
 */
#include "settings/Quorel_Settings.h"

#include "settings/Quorel_Ini.h"

#include <algorithm>
#include <limits>
#include <variant>

namespace {

using Text_Member = QString Settings_Class::*;
using Int_Member = int Settings_Class::*;
using Bool_Member = bool Settings_Class::*;
using Text_Default = QString (*)(const Settings_Class&);
// Keys that come and go together, with code of their own: the branding
// boxes, the font keys and the keys other modules keep in the file.
using Group_Defaults = void (*)(Settings_Class&);
using Group_Read = void (*)(Settings_Class&, const Ini_File&);
using Group_Write = void (*)(const Settings_Class&, Ini_File&);

// When a key takes its default again.
enum class Reset {
    Default_Button,   // "Default" on the Settings tab (and at start)
    Start_Only,       // at start only: "Default" keeps it
    // Only the constructor gives these rows their default; neither Settings_Create nor
    // Settings_Defaults touches them, so a value read from the file survives "Default".
    Never,            // it keeps what the file holds
};

// Which writes store a key.
enum class Place {
    Every_Write,   // at exit and on "Save"
    Save_Only,     // on "Save" only (the configuration file's place)
    Exit_Only,     // at exit only
    // Only Save_OSC_File picks these rows; Write never does, though every read loads them from the
    // file.
    Osc_File,      // with the oscilloscope's file only
    // Read_From skips these rows when Is_Ambrisol is true, so they keep their defaults; no write
    // selects them.
    Brand,         // read unless the program is the built-in brand, never written
};

// How Write_Row finds the remark it stores beside a key's value.
enum class Remark {
    Own,      // key + "_Rem" in the selected language, none while the menus are English
    None,     // always without
    Always,   // key + "_Rem" even while the menus are English
};

// Upper bound of the logo rows: a larger file value is cut down to it by Read_Row.
constexpr int No_Limit = 1 << 30;
// With these bounds std::clamp leaves every int as read, which is the range of rows without
// limits.
constexpr int Any_Low = std::numeric_limits<int>::min();
constexpr int Any_High = std::numeric_limits<int>::max();

// One key of the file or, with std::monostate as its member, a group of keys handled only by its
// three group functions; the helpers below fill it and leave the unused parts null or zero.
struct Key_Row
{
    const char* key;
    // The alternative held chooses how Apply_Default, Read_Row and Write_Row treat the value:
    // text, number or flag.
    std::variant<Text_Member, Int_Member, Bool_Member, std::monostate> member;
    // Computed from the record when the default is applied, so it follows the program folder and
    // name.
    Text_Default text_default = nullptr;
    int int_default = 0;   // and a flag's
    // Inclusive range Read_Row clamps a number to; for example a file value of 0 for Reply_Delay
    // becomes 1, and 5000 becomes 999.
    int low = Any_Low, high = Any_High;
    Reset reset = Reset::Default_Button;
    Place place = Place::Every_Write;
    Remark remark = Remark::Own;
    // Each runs before the member handling of its row; null means the group has nothing of that
    // kind.
    Group_Defaults group_defaults = nullptr;
    Group_Read group_read = nullptr;
    Group_Write group_write = nullptr;
};

// Text rows have no range, since only numbers are clamped.
constexpr Key_Row Text_Key(const char* key, Text_Member member, Text_Default fallback, Reset reset = Reset::Default_Button,
                       Place place = Place::Every_Write, Remark remark = Remark::Own)
{
    return {key, member, fallback, 0, Any_Low, Any_High, reset, place, remark};
}

constexpr Key_Row Number_Key(const char* key, Int_Member member, int fallback, int low = Any_Low, int high = Any_High,
                         Reset reset = Reset::Default_Button, Place place = Place::Every_Write)
{
    return {key, member, nullptr, fallback, low, high, reset, place, Remark::Own};
}

// The flag's default is kept as 0 or 1 in int_default; flags are always written at every write.
constexpr Key_Row Flag_Key(const char* key, Bool_Member member, bool fallback, Reset reset = Reset::Default_Button,
                       Remark remark = Remark::Own)
{
    return {key, member, nullptr, int(fallback), Any_Low, Any_High, reset, Place::Every_Write, remark};
}

// A group row carries no member, so With_Field does nothing for it and only its functions act;
// Remark::None keeps a remark from being looked up for the name.
constexpr Key_Row Key_Group(const char* name, Group_Defaults defaults, Group_Read read, Group_Write write,
                        Reset reset = Reset::Default_Button, Place place = Place::Every_Write)
{
    return {name, std::monostate(), nullptr, 0, Any_Low, Any_High, reset, place, Remark::None, defaults, read, write};
}

// Text defaults built from the record; for example folder "D:/Tools" and name "Gas" give
// CFG_File_Path "D:/Tools/Config" and CFG_File_Name "Gas.cfg".
QString Program_Name(const Settings_Class& s) { return s.Program_Name(); }
QString First_Port(const Settings_Class&) { return QStringLiteral("COM1"); }
QString English(const Settings_Class&) { return QStringLiteral("English"); }
QString CFG_Folder(const Settings_Class& s) { return s.Program_Folder() + QStringLiteral("/Config"); }
QString CFG_Name(const Settings_Class& s) { return s.Program_Name() + QStringLiteral(".cfg"); }
QString OSC_Folder(const Settings_Class& s) { return s.Program_Folder() + QStringLiteral("/Oscilloscope"); }
QString OSC_Name(const Settings_Class& s) { return s.Program_Name() + QStringLiteral(".osc"); }

// Defaults of the branding group; the three names fill the array that Read_Brand then overwrites
// key by key.
void Brand_Defaults(Settings_Class& s)
{
    s.Name_Block_PIC = {QStringLiteral("KYT-4"), QStringLiteral("KYT-6"), QStringLiteral("KYT-8")};
    // The built-in brand brings its boxes; every other name takes them
    // from its settings file.
    s.About = s.Is_Ambrisol() ? Built_In_About_Brand() : About_Brand();
}

// The field stays as it was when the key is missing or holds only whitespace, so the current
// value, usually the default, is kept.
void Read_Text(const Ini_File& ini, const QString& key, QString& field)
{
    // A key with nothing after it holds a single blank: no usable name.
    if (const auto value = ini.Ini_Read_Text(key); value && !value->trimmed().isEmpty())
        field = *value;
}

void Read_Brand(Settings_Class& s, const Ini_File& ini)
{
    // Keys are numbered from 1: Name_Block_PIC_1 fills element 0, up to Name_Block_PIC_3 for
    // element 2.
    for (int i = 0; i < int(s.Name_Block_PIC.size()); ++i)
        Read_Text(ini, QStringLiteral("Name_Block_PIC_%1").arg(i + 1), s.Name_Block_PIC[size_t(i)]);
    Read_About_Brand(s.About, ini);
}

void Font_Defaults(Settings_Class& s)
{
    s.Font.Defaults();
    s.ICO_Disp_OffSet = Settings_Class::ICO_Disp_OffSet_Default;
}

void Read_Font(Settings_Class& s, const Ini_File& ini) { Read_Font_Settings(s.Font, s.ICO_Disp_OffSet, ini); }

// The lambda hands the font module the record's remark rule, so its remarks also vanish while the
// menus are English.
void Write_Font(const Settings_Class& s, Ini_File& ini)
{
    Write_Font_Settings(s.Font, s.ICO_Disp_OffSet, ini, [&s](const QString& key) { return s.Remark(key); });
}

// These groups only forward to Owner_Slot handlers that other modules set on the record; the keys
// they read or write are defined there.
void Write_Language_Fonts(const Settings_Class& s, Ini_File& ini)
{
    s.Write_Language_Font_Keys.Run(ini);
}

void Write_Indicators(const Settings_Class& s, Ini_File& ini) { s.Write_Indicator_Keys.Run(ini); }

void Auto_Calibration_Defaults(Settings_Class& s) { s.Auto_Calibration_Defaults.Run(); }
void Read_Auto_Calibration(Settings_Class& s, const Ini_File& ini) { s.Read_Auto_Calibration_Keys.Run(ini); }
void Write_Auto_Calibration(const Settings_Class& s, Ini_File& ini) { s.Write_Auto_Calibration_Keys.Run(ini); }

using S = Settings_Class;
using R = Reset;

// Every key of the file, in the order the writes put them into it (keys the
// file holds already keep their places). A new key is one row here and its
// member in the record.
const Key_Row Key_Table[] = {
    Text_Key("CFG_File_Path", &S::CFG_File_Path, CFG_Folder, R::Default_Button, Place::Save_Only),
    Text_Key("CFG_File_Name", &S::CFG_File_Name, CFG_Name, R::Default_Button, Place::Save_Only),
    Text_Key("Port_Name", &S::Port_Name, First_Port, R::Start_Only),
    Flag_Key("Search_Port", &S::Search_Port, false),
    Number_Key("Reply_Delay", &S::Reply_Delay, S::Reply_Delay_Default, S::Reply_Delay_Min, S::Reply_Delay_Max),
    Number_Key("Delay_Compensation", &S::Delay_Compensation, 100, S::Delay_Compensation_Min, S::Delay_Compensation_Max),
    Flag_Key("Save_Load_Data", &S::Save_Load_Data, true),
    Number_Key("Position_Top", &S::Position_Top, 0),
    Number_Key("Position_Left", &S::Position_Left, 0),
    Flag_Key("Full_Screen", &S::Full_Screen, true),
    Flag_Key("Transmit_Now", &S::Transmit_Now, false),
    Flag_Key("Form_Style", &S::Form_Style, false),
    Flag_Key("Show_Hint", &S::Show_Hint, true),
    Number_Key("Hint_Length", &S::Hint_Length, 30, S::Hint_Length_Min, S::Hint_Length_Max),
    // Stored with its remark in its own language, even while the menus are English.
    Text_Key("Language", &S::Language, English, R::Start_Only, Place::Every_Write, Remark::Always),
    Flag_Key("English_Menu", &S::English_Menu, false),
    Number_Key("Page_Number", &S::Page_Number, 0, S::Page_Number_Min, S::Page_Number_Max),
    Flag_Key("CheckPassword", &S::CheckPassword, false, R::Start_Only),
    Flag_Key("PRESS_Averaging", &S::PRESS_Averaging, false, R::Default_Button, Remark::None),
    Flag_Key("GEN_Averaging", &S::GEN_Averaging, true),
    Number_Key("GEN_Averaging_Num", &S::GEN_Averaging_Num, S::GEN_Averaging_Num_Default, S::GEN_Averaging_Num_Min,
           S::GEN_Averaging_Num_Max),
    Number_Key("PID_Averaging_Num", &S::PID_Averaging_Num, 0, Any_Low, Any_High, R::Never),
    Number_Key("RPM_Change_Time", &S::RPM_Change_Time, S::RPM_Change_Time_Max, S::RPM_Change_Time_Min,
           S::RPM_Change_Time_Max),
    Flag_Key("CLB_View_Grid", &S::CLB_View_Grid, true),
    Key_Group("language font keys", nullptr, nullptr, Write_Language_Fonts),
    Key_Group("indicator keys", nullptr, nullptr, Write_Indicators),
    Key_Group("font keys", Font_Defaults, Read_Font, Write_Font),
    Number_Key("OSC_Max_mls", &S::OSC_Max_mls, 32, S::OSC_Max_mls_Min, S::OSC_Max_mls_Max),
    Number_Key("OSC_Max_RPM", &S::OSC_Max_RPM, 8000, S::OSC_Max_RPM_Min, S::OSC_Max_RPM_Max),
    Number_Key("OSC_Max_Deg", &S::OSC_Max_Deg, 1000, S::OSC_Max_Deg_Min, S::OSC_Max_Deg_Max),
    Number_Key("OSC_Max_Bar", &S::OSC_Max_Bar, 3200, S::OSC_Max_Bar_Min, S::OSC_Max_Bar_Max),
    Number_Key("OSC_Max_Volt", &S::OSC_Max_Volt, 1500, S::OSC_Max_Volt_Min, S::OSC_Max_Volt_Max),
    Flag_Key("OSC_View_RPM", &S::OSC_View_RPM, false),
    Flag_Key("OSC_View_Gas", &S::OSC_View_Gas, true),
    Flag_Key("OSC_View_Petrol", &S::OSC_View_Petrol, true),
    Flag_Key("OSC_View_DegAUX1", &S::OSC_View_DegAUX1, false),
    Flag_Key("OSC_View_DegAUX2", &S::OSC_View_DegAUX2, false),
    Flag_Key("OSC_View_PressInject", &S::OSC_View_PressInject, true),
    Flag_Key("OSC_View_Power", &S::OSC_View_Power, true),
    Flag_Key("OSC_View_Lambda", &S::OSC_View_Lambda, true),
    Flag_Key("OSC_View_Grid", &S::OSC_View_Grid, true),
    Number_Key("OSC_Step_Grid", &S::OSC_Step_Grid, 4, S::OSC_Step_Grid_Min, S::OSC_Step_Grid_Max),
    Number_Key("OSC_Degree_Volt_Pos", &S::OSC_Degree_Volt_Pos, 5, S::OSC_Degree_Volt_Pos_Min, S::OSC_Degree_Volt_Pos_Max),
    Key_Group("auto-calibration keys", Auto_Calibration_Defaults, Read_Auto_Calibration, Write_Auto_Calibration,
          R::Default_Button, Place::Exit_Only),
    Text_Key("OSC_File_Path", &S::OSC_File_Path, OSC_Folder, R::Default_Button, Place::Osc_File),
    Text_Key("OSC_File_Name", &S::OSC_File_Name, OSC_Name, R::Default_Button, Place::Osc_File),
    Text_Key("Title_Text", &S::Title_Text, Program_Name, R::Start_Only, Place::Brand),
    Number_Key("Logo_Top", &S::Logo_Top, 2, 0, No_Limit, R::Start_Only, Place::Brand),
    Number_Key("Logo_Width", &S::Logo_Width, 20, 0, No_Limit, R::Start_Only, Place::Brand),
    Number_Key("Logo_Height", &S::Logo_Height, 30, 0, No_Limit, R::Start_Only, Place::Brand),
    Key_Group("branding boxes", Brand_Defaults, Read_Brand, nullptr, R::Start_Only, Place::Brand),
};

// Visits the member of a key row with the field it names.
template <typename Record, typename Visit> void With_Field(Record& s, const Key_Row& row, Visit visit)
{
    // member is a pointer to member; s.*member yields the field itself, const when Record is const
    // as in Write_Row.
    std::visit(
        [&](auto member) {
            // Group rows hold std::monostate and are dropped at compile time, so visit never sees
            // them.
            if constexpr (!std::is_same_v<decltype(member), std::monostate>)
                visit(s.*member);
        },
        row.member);
}

// Group defaults first, then the member's default chosen by the member's type.
void Apply_Default(Settings_Class& s, const Key_Row& row)
{
    if (row.group_defaults)
        row.group_defaults(s);
    With_Field(s, row, [&](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        // Text rows always carry a text_default, since Text_Key takes one.
        if constexpr (std::is_same_v<T, QString>)
            field = row.text_default(s);
        else if constexpr (std::is_same_v<T, bool>)
            field = row.int_default != 0;
        else
            field = row.int_default;
    });
}

// A key missing from the file leaves its member unchanged, so after Settings_Create absent keys
// keep their defaults, and the Load button keeps the current values.
void Read_Row(Settings_Class& s, const Key_Row& row, const Ini_File& ini)
{
    if (row.group_read)
        row.group_read(s, ini);
    const QString key = QLatin1String(row.key);
    With_Field(s, row, [&](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<T, QString>) {
            Read_Text(ini, key, field);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (const auto value = ini.Ini_Read_Bool(key))
                field = *value;
        } else if (const auto value = ini.Ini_Read_Int(key)) {
            // For example OSC_Step_Grid 9 in the file becomes 7, and 0 becomes 1.
            field = std::clamp(*value, row.low, row.high);
        }
    });
}

void Write_Row(const Settings_Class& s, const Key_Row& row, Ini_File& ini)
{
    if (row.group_write)
        row.group_write(s, ini);
    const QString key = QLatin1String(row.key);
    QString remark;
    // Own follows Settings_Class::Remark. Always asks Remark_Text directly, ignoring English_Menu,
    // but still needs an owner. None leaves the remark empty.
    if (row.remark == Remark::Own)
        remark = s.Remark(key);
    else if (row.remark == Remark::Always && s.Remark_Text.Owned())
        remark = s.Remark_Text(key + QStringLiteral("_Rem"));
    // Ini_Set gets the value with its own type: QString, int or bool.
    With_Field(s, row, [&](const auto& field) { ini.Ini_Set(key, field, remark); });
}

// Writes the rows of the places given into the settings file, keeping the
// keys it holds. False when the file could not be read or written.
template <typename Wanted> bool Write_Rows(Settings_Class& s, Wanted wanted)
{
    // The file is opened before any row is set, so keys it holds that are not in the table stay in
    // it.
    Ini_File ini;
    // An unreadable file is left as it is rather than replaced by our keys alone.
    if (!ini.Ini_Open_For_Write(s.File_Path(), Ini_File::Own_Language_Charset))
        return false;
    // Rows are set in table order, which is the order new keys appear in the file.
    for (const Key_Row& row : Key_Table)
        if (wanted(row))
            Write_Row(s, row, ini);
    // Load_Available turns true only after the save succeeds.
    if (!ini.Ini_Save(s.File_Path()))
        return false;
    s.Load_Available = true;
    return true;
}

} // namespace

// Every row's default, including the Never rows, which get theirs only here.
Settings_Class::Settings_Class(const QString& program_folder, const QString& program_name)
    : program_folder_(program_folder), program_name_(program_name)
{
    for (const Key_Row& row : Key_Table)
        Apply_Default(*this, row);
}

QString Settings_Class::File_Path() const
{
    // For example folder "D:/Tools" and name "Gas" give "D:/Tools/Gas.ini".
    return program_folder_ + QLatin1Char('/') + program_name_ + QStringLiteral(".ini");
}

bool Settings_Class::Is_Ambrisol() const
{
    // The name is upper-cased before the comparison, so any letter case matches.
    return program_name_.toUpper() == QLatin1String("AMBRISOL");
}

// Start-only rows first, then the Default-button rows through Settings_Defaults, and only then the
// file, so keys the file holds win over every default.
void Settings_Class::Settings_Create()
{
    for (const Key_Row& row : Key_Table)
        if (row.reset == Reset::Start_Only)
            Apply_Default(*this, row);
    Settings_Defaults();
    Settings_Read();
}

void Settings_Class::Settings_Defaults()
{
    for (const Key_Row& row : Key_Table)
        if (row.reset == Reset::Default_Button)
            Apply_Default(*this, row);
}

bool Settings_Class::Settings_Read()
{
    Ini_File ini;
    // When the file cannot be loaded no member changes, and Load_Available turns false, which
    // disables the Settings tab's Load button.
    if (!ini.Ini_Load(File_Path(), Ini_File::Own_Language_Charset)) {
        Load_Available = false;
        return false;
    }
    Load_Available = true;
    Read_From(ini);
    return true;
}

void Settings_Class::Read_From(const Ini_File& ini)
{
    // Brand rows are skipped for the built-in brand, so its title, logo and boxes keep what
    // Brand_Defaults set.
    for (const Key_Row& row : Key_Table)
        if (row.place != Place::Brand || !Is_Ambrisol())
            Read_Row(*this, row, ini);
    // Copied after every read, the Load button's included, so the first port search prefers the
    // port the file names.
    Preferred_Port = Port_Name;
}

bool Settings_Class::Save_OSC_File()
{
    // Only the two Osc_File rows are set; every other key in the file is kept.
    return Write_Rows(*this, [](const Key_Row& row) { return row.place == Place::Osc_File; });
}

QString Settings_Class::Remark(const QString& key) const
{
    // While the menus are English the remarks are English too, and English
    // has none.
    if (English_Menu || !Remark_Text.Owned())
        return QString();
    // For example "Reply_Delay" asks for "Reply_Delay_Rem".
    return Remark_Text(key + QStringLiteral("_Rem"));
}

// Writes the two font groups directly, without the table, so no Place is checked; here the
// language's font keys follow the common ones.
bool Settings_Class::Font_Settings_Write()
{
    Ini_File ini;
    if (!ini.Ini_Open_For_Write(File_Path(), Ini_File::Own_Language_Charset))
        return false;
    Write_Font(*this, ini);
    Write_Language_Fonts(*this, ini);
    if (!ini.Ini_Save(File_Path()))
        return false;
    Load_Available = true;
    return true;
}

bool Settings_Class::Settings_Write()
{
    return Write(false);
}

bool Settings_Class::Settings_Save()
{
    return Write(true);
}

// with_file_keys is true for "Save" and false at exit.
bool Settings_Class::Write(bool with_file_keys)
{
    return Write_Rows(*this, [with_file_keys](const Key_Row& row) {
        switch (row.place) {
        case Place::Every_Write: return true;
        // "Save" writes CFG_File_Path and CFG_File_Name but not the auto-calibration group; exit
        // writes that group but not the CFG keys.
        case Place::Save_Only: return with_file_keys;
        case Place::Exit_Only: return !with_file_keys;
        case Place::Osc_File:
        case Place::Brand: return false;
        }
        // Reached only if row.place holds a value outside the enumerators.
        return false;
    });
}
