#include "settings/Quorel_Settings.h"

#include "settings/Quorel_Ini.h"

#include <algorithm>

namespace {

void Read_Text(const Ini_File& ini, const char* key, QString& field)
{
    // A key with nothing after it holds a single blank: no usable name.
    if (const auto value = ini.Ini_Read_Text(QLatin1String(key)); value && !value->trimmed().isEmpty())
        field = *value;
}

void Read_Int(const Ini_File& ini, const char* key, int& field, int low, int high)
{
    if (const auto value = ini.Ini_Read_Int(QLatin1String(key)))
        field = std::clamp(*value, low, high);
}

void Read_Int(const Ini_File& ini, const char* key, int& field)
{
    if (const auto value = ini.Ini_Read_Int(QLatin1String(key)))
        field = *value;
}

void Read_Bool(const Ini_File& ini, const char* key, bool& field)
{
    if (const auto value = ini.Ini_Read_Bool(QLatin1String(key)))
        field = *value;
}

constexpr int No_Limit = 1 << 30;

} // namespace

Settings_Class::Settings_Class(const QString& program_folder, const QString& program_name)
    : program_folder_(program_folder), program_name_(program_name)
{
    Title_Text = program_name_;
    CFG_File_Path = program_folder_ + QStringLiteral("/Config");
    CFG_File_Name = program_name_ + QStringLiteral(".cfg");
    OSC_File_Path = program_folder_ + QStringLiteral("/Oscilloscope");
    OSC_File_Name = program_name_ + QStringLiteral(".osc");
}

QString Settings_Class::File_Path() const
{
    return program_folder_ + QLatin1Char('/') + program_name_ + QStringLiteral(".ini");
}

bool Settings_Class::Is_Ambrisol() const
{
    return program_name_.toUpper() == QLatin1String("AMBRISOL");
}

void Settings_Class::Settings_Create()
{
    Port_Name = QStringLiteral("COM1");
    Title_Text = program_name_;
    Logo_Top = 2;
    Logo_Width = 20;
    Logo_Height = 30;
    Name_Block_PIC = {QStringLiteral("KYT-4"), QStringLiteral("KYT-6"), QStringLiteral("KYT-8")};
    // Apply_Brand_Profile: the built-in brand brings its boxes; every other
    // name takes them from its settings file.
    About = Is_Ambrisol() ? Built_In_About_Brand() : About_Brand();
    CheckPassword = false;
    Language = QStringLiteral("English");
    Settings_Defaults();
    Settings_Read();
}

void Settings_Class::Settings_Defaults()
{
    Search_Port = false;
    Reply_Delay = Reply_Delay_Default;
    Delay_Compensation = 100;
    Save_Load_Data = true;
    Transmit_Now = false;
    Position_Top = 0;
    Position_Left = 0;
    Full_Screen = true;
    Page_Number = 0;
    Form_Style = false;
    CFG_File_Path = program_folder_ + QStringLiteral("/Config");
    CFG_File_Name = program_name_ + QStringLiteral(".cfg");
    OSC_File_Path = program_folder_ + QStringLiteral("/Oscilloscope");
    OSC_File_Name = program_name_ + QStringLiteral(".osc");

    English_Menu = false;
    Show_Hint = true;
    Hint_Length = 30;

    PRESS_Averaging = false;
    GEN_Averaging = true;
    GEN_Averaging_Num = GEN_Averaging_Num_Default;
    CLB_View_Grid = true;
    RPM_Change_Time = RPM_Change_Time_Max;
    Font.Defaults();
    ICO_Disp_OffSet = 4;

    OSC_Max_mls = 32;
    OSC_Max_RPM = 8000;
    OSC_Max_Deg = 1000;
    OSC_Max_Bar = 3200;
    OSC_Max_Volt = 1500;
    OSC_View_RPM = false;
    OSC_View_Gas = true;
    OSC_View_Petrol = true;
    OSC_View_DegAUX1 = false;
    OSC_View_DegAUX2 = false;
    OSC_View_PressInject = true;
    OSC_View_Power = true;
    OSC_View_Lambda = true;
    OSC_View_Grid = true;
    OSC_Step_Grid = 4;
    OSC_Degree_Volt_Pos = 5;
    Auto_Calibration_Defaults.Run();
}

bool Settings_Class::Settings_Read()
{
    Ini_File ini;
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
    if (!Is_Ambrisol()) {
        Read_Text(ini, "Title_Text", Title_Text);
        Read_Int(ini, "Logo_Top", Logo_Top, 0, No_Limit);
        Read_Int(ini, "Logo_Width", Logo_Width, 0, No_Limit);
        Read_Int(ini, "Logo_Height", Logo_Height, 0, No_Limit);
        for (int i = 0; i < int(Name_Block_PIC.size()); ++i) {
            const QByteArray key = "Name_Block_PIC_" + QByteArray::number(i + 1);
            Read_Text(ini, key.constData(), Name_Block_PIC[size_t(i)]);
        }
        Read_About_Brand(About, ini);
    }

    Read_Text(ini, "Port_Name", Port_Name);
    Preferred_Port = Port_Name;
    Read_Bool(ini, "Search_Port", Search_Port);
    Read_Int(ini, "Reply_Delay", Reply_Delay, Reply_Delay_Min, Reply_Delay_Max);
    Read_Int(ini, "Delay_Compensation", Delay_Compensation, Delay_Compensation_Min, Delay_Compensation_Max);
    Read_Bool(ini, "Save_Load_Data", Save_Load_Data);
    Read_Bool(ini, "Transmit_Now", Transmit_Now);
    Read_Int(ini, "Position_Top", Position_Top);
    Read_Int(ini, "Position_Left", Position_Left);
    Read_Bool(ini, "Full_Screen", Full_Screen);
    Read_Int(ini, "Page_Number", Page_Number, Page_Number_Min, Page_Number_Max);
    Read_Bool(ini, "Form_Style", Form_Style);
    Read_Bool(ini, "CheckPassword", CheckPassword);
    Read_Text(ini, "CFG_File_Path", CFG_File_Path);
    Read_Text(ini, "CFG_File_Name", CFG_File_Name);
    Read_Text(ini, "OSC_File_Path", OSC_File_Path);
    Read_Text(ini, "OSC_File_Name", OSC_File_Name);

    Read_Text(ini, "Language", Language);
    Read_Bool(ini, "English_Menu", English_Menu);
    Read_Bool(ini, "Show_Hint", Show_Hint);
    Read_Int(ini, "Hint_Length", Hint_Length, Hint_Length_Min, Hint_Length_Max);

    Read_Bool(ini, "PRESS_Averaging", PRESS_Averaging);
    Read_Bool(ini, "GEN_Averaging", GEN_Averaging);
    Read_Int(ini, "GEN_Averaging_Num", GEN_Averaging_Num, GEN_Averaging_Num_Min, GEN_Averaging_Num_Max);
    Read_Int(ini, "PID_Averaging_Num", PID_Averaging_Num);
    Read_Int(ini, "RPM_Change_Time", RPM_Change_Time, RPM_Change_Time_Min, RPM_Change_Time_Max);
    Read_Bool(ini, "CLB_View_Grid", CLB_View_Grid);

    Read_Font_Settings(Font, ICO_Disp_OffSet, ini);
    Read_Int(ini, "OSC_Max_mls", OSC_Max_mls, OSC_Max_mls_Min, OSC_Max_mls_Max);
    Read_Int(ini, "OSC_Max_RPM", OSC_Max_RPM, OSC_Max_RPM_Min, OSC_Max_RPM_Max);
    Read_Int(ini, "OSC_Max_Deg", OSC_Max_Deg, OSC_Max_Deg_Min, OSC_Max_Deg_Max);
    Read_Int(ini, "OSC_Max_Bar", OSC_Max_Bar, OSC_Max_Bar_Min, OSC_Max_Bar_Max);
    Read_Int(ini, "OSC_Max_Volt", OSC_Max_Volt, OSC_Max_Volt_Min, OSC_Max_Volt_Max);
    Read_Bool(ini, "OSC_View_RPM", OSC_View_RPM);
    Read_Bool(ini, "OSC_View_Gas", OSC_View_Gas);
    Read_Bool(ini, "OSC_View_Petrol", OSC_View_Petrol);
    Read_Bool(ini, "OSC_View_DegAUX1", OSC_View_DegAUX1);
    Read_Bool(ini, "OSC_View_DegAUX2", OSC_View_DegAUX2);
    Read_Bool(ini, "OSC_View_PressInject", OSC_View_PressInject);
    Read_Bool(ini, "OSC_View_Power", OSC_View_Power);
    Read_Bool(ini, "OSC_View_Lambda", OSC_View_Lambda);
    Read_Bool(ini, "OSC_View_Grid", OSC_View_Grid);
    Read_Int(ini, "OSC_Step_Grid", OSC_Step_Grid, OSC_Step_Grid_Min, OSC_Step_Grid_Max);
    Read_Int(ini, "OSC_Degree_Volt_Pos", OSC_Degree_Volt_Pos, OSC_Degree_Volt_Pos_Min, OSC_Degree_Volt_Pos_Max);
    Read_Auto_Calibration_Keys.Run(ini);
}

bool Settings_Class::Save_OSC_File()
{
    Ini_File ini;
    if (!ini.Ini_Open_For_Write(File_Path(), Ini_File::Own_Language_Charset))
        return false;
    ini.Ini_Set(QStringLiteral("OSC_File_Path"), OSC_File_Path, Remark(QStringLiteral("OSC_File_Path")));
    ini.Ini_Set(QStringLiteral("OSC_File_Name"), OSC_File_Name, Remark(QStringLiteral("OSC_File_Name")));
    if (!ini.Ini_Save(File_Path()))
        return false;
    Load_Available = true;
    return true;
}

QString Settings_Class::Remark(const QString& key) const
{
    // While the menus are English the remarks are English too, and English
    // has none.
    if (English_Menu || !Remark_Text)
        return QString();
    return Remark_Text(key + QStringLiteral("_Rem"));
}

bool Settings_Class::Font_Settings_Write()
{
    Ini_File ini;
    if (!ini.Ini_Open_For_Write(File_Path(), Ini_File::Own_Language_Charset))
        return false;
    Write_Font_Settings(Font, ICO_Disp_OffSet, ini, [this](const QString& key) { return Remark(key); });
    if (Write_Language_Font_Keys)
        Write_Language_Font_Keys(ini);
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

bool Settings_Class::Write(bool with_file_keys)
{
    Ini_File ini;
    // An unreadable file is left as it is rather than replaced by our keys alone.
    if (!ini.Ini_Open_For_Write(File_Path(), Ini_File::Own_Language_Charset))
        return false;

    const auto set_text = [&](const QString& key, const QString& value) { ini.Ini_Set(key, value, Remark(key)); };
    const auto set_int = [&](const QString& key, int value) { ini.Ini_Set(key, value, Remark(key)); };
    const auto set_bool = [&](const QString& key, bool value) { ini.Ini_Set(key, value, Remark(key)); };

    if (with_file_keys) {
        set_text(QStringLiteral("CFG_File_Path"), CFG_File_Path);
        set_text(QStringLiteral("CFG_File_Name"), CFG_File_Name);
    }
    set_text(QStringLiteral("Port_Name"), Port_Name);
    set_bool(QStringLiteral("Search_Port"), Search_Port);
    set_int(QStringLiteral("Reply_Delay"), Reply_Delay);
    set_int(QStringLiteral("Delay_Compensation"), Delay_Compensation);
    set_bool(QStringLiteral("Save_Load_Data"), Save_Load_Data);
    set_int(QStringLiteral("Position_Top"), Position_Top);
    set_int(QStringLiteral("Position_Left"), Position_Left);
    set_bool(QStringLiteral("Full_Screen"), Full_Screen);
    set_bool(QStringLiteral("Transmit_Now"), Transmit_Now);
    set_bool(QStringLiteral("Form_Style"), Form_Style);
    set_bool(QStringLiteral("Show_Hint"), Show_Hint);
    set_int(QStringLiteral("Hint_Length"), Hint_Length);
    // The language is always stored with its remark in its own language,
    // even while the menus are English.
    ini.Ini_Set(QStringLiteral("Language"), Language,
                Remark_Text ? Remark_Text(QStringLiteral("Language_Rem")) : QString());
    set_bool(QStringLiteral("English_Menu"), English_Menu);
    set_int(QStringLiteral("Page_Number"), Page_Number);
    set_bool(QStringLiteral("CheckPassword"), CheckPassword);
    ini.Ini_Set(QStringLiteral("PRESS_Averaging"), PRESS_Averaging, QString());   // no remark
    set_bool(QStringLiteral("GEN_Averaging"), GEN_Averaging);
    set_int(QStringLiteral("GEN_Averaging_Num"), GEN_Averaging_Num);
    set_int(QStringLiteral("PID_Averaging_Num"), PID_Averaging_Num);
    set_int(QStringLiteral("RPM_Change_Time"), RPM_Change_Time);
    set_bool(QStringLiteral("CLB_View_Grid"), CLB_View_Grid);
    if (Write_Language_Font_Keys)
        Write_Language_Font_Keys(ini);
    Write_Indicator_Keys.Run(ini);
    Write_Font_Settings(Font, ICO_Disp_OffSet, ini, [this](const QString& key) { return Remark(key); });

    set_int(QStringLiteral("OSC_Max_mls"), OSC_Max_mls);
    set_int(QStringLiteral("OSC_Max_RPM"), OSC_Max_RPM);
    set_int(QStringLiteral("OSC_Max_Deg"), OSC_Max_Deg);
    set_int(QStringLiteral("OSC_Max_Bar"), OSC_Max_Bar);
    set_int(QStringLiteral("OSC_Max_Volt"), OSC_Max_Volt);
    set_bool(QStringLiteral("OSC_View_RPM"), OSC_View_RPM);
    set_bool(QStringLiteral("OSC_View_Gas"), OSC_View_Gas);
    set_bool(QStringLiteral("OSC_View_Petrol"), OSC_View_Petrol);
    set_bool(QStringLiteral("OSC_View_DegAUX1"), OSC_View_DegAUX1);
    set_bool(QStringLiteral("OSC_View_DegAUX2"), OSC_View_DegAUX2);
    set_bool(QStringLiteral("OSC_View_PressInject"), OSC_View_PressInject);
    set_bool(QStringLiteral("OSC_View_Power"), OSC_View_Power);
    set_bool(QStringLiteral("OSC_View_Lambda"), OSC_View_Lambda);
    set_bool(QStringLiteral("OSC_View_Grid"), OSC_View_Grid);
    set_int(QStringLiteral("OSC_Step_Grid"), OSC_Step_Grid);
    set_int(QStringLiteral("OSC_Degree_Volt_Pos"), OSC_Degree_Volt_Pos);
    if (!with_file_keys)
        Write_Auto_Calibration_Keys.Run(ini);

    if (!ini.Ini_Save(File_Path()))
        return false;
    Load_Available = true;
    return true;
}
