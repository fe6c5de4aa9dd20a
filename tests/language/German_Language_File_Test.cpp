// The German language file shipped in data/, read the way the program reads
// it: every key the program asks for has a German text that keeps what the
// program needs from the English one.

#include "language/Quorel_Code_Page.h"
#include "language/Quorel_Language_En.h"
#include "language/Quorel_Language_File.h"
#include "language/Quorel_Language_State.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <utility>

namespace {

// QUOREL_SOURCE_DIR must expand to a narrow string literal, since it is joined with "/data" inside
// QStringLiteral at compile time.
const QString Data_Folder = QStringLiteral(QUOREL_SOURCE_DIR "/data");
const QString German_File = Data_Folder + QStringLiteral("/Deutsch.lng");

// "Deutsch_C" is not in a fresh settings file: the default charset 1,
// windows-1252, is the code page of the file.
constexpr int German_Charset = 1;

// Keys outside the English table that the program asks for, each with the
// English text the code shows when no language file gives one.
const std::pair<const char*, const char*> Fallback_Keys[] = {
    // The launcher's texts.
    {"PreStart_Program_1", "Unique setting opportunity"},
    {"PreStart_Program_2", "Setting by one touch"},
    {"PreStart_Program_3", "Aesthetics and perfection settings"},
    {"PreStart_Load", "Loading program"},
    {"PreStart_Loaded", "The program will be loaded after"},
    {"Loader_3D_No_OpenGL", "Your computer does not support the video mode to run from the program. "
                            "To configure the unit run one of the programs offered."},
    // Messages.
    {"ACB_Prompt_Wait_Limit", "The ECU did not take the map within %1 s."},
    {"Error_Inject_Detect_Lost", "Injection type detection stopped: no connection with the ECU. The ECU may "
                                 "still hold the detection request; run the detection again once connected."},
    {"Error_Inject_Detect_Timeout",
     "Injection type detection stopped: the ECU gave no answer within 30 s. The detection request was withdrawn "
     "from the ECU and its earlier work mode asked for again; the injection type is unchanged."},
    {"Error_OSC_Incomplete", "The file ends in an incomplete sample, which is left out."},
    {"Error_OSC_No_Sample", "The file holds no whole oscilloscope sample."},
    {"Error_OSC_Not_Recording", "The file does not look like an oscilloscope recording."},
    {"Error_OSC_Whole_Samples", "Whole samples: %1"},
    {"Label_About_Technic", "If you have any question or need support, please contact your local distributor"},
    {"Label_About_Firm", "Visit our website regularly for updates and documentation downloads"},
    // Window titles.
    {"Form_Inject_Detect", "Auto detect"},
    {"Form_Port", "Search COM ports"},
    {"Form_PortSetup", "Port setup"},
    {"Window_MSG", "Message"},
    // Captions.
    {"ACB_SCR_Default", "Default"},
    {"ACB_SCR_ANOTHER", "ANOTHER"},
    {"Button_CFG_PG_PrimingTime", "Setting"},
    {"Button_Cancel", "Cancel"},
    {"Button_ERR_Change_Freq", "Chahge"},
    {"Button_OK", "OK"},
    {"Button_OSC_Clear", "Clear All"},
    {"Button_OSC_Export_CSV", "Export CSV"},
    {"Button_Step_by_Step", "Step by step"},
    {"CheckBox_GEN_Averaging", "Petrol / Gas"},
    {"CheckBox_GEN_Press_Averange", "Pressure"},
    {"Flow_Hardware", "Hardware (RTS/CTS)"},
    {"Flow_None", "None"},
    {"Flow_Software", "Software (XON/XOFF)"},
    {"Label_ACB_Gas", "Gas, ms"},
    {"Label_ACB_Pet_Gas", "Petrol / Gas, ms"},
    {"Label_ACB_Pet_Pet", "Petrol / Petrol, ms"},
    {"Label_About_Letter_H", "\"H\" key"},
    {"Label_BaudRate", "Baud rate"},
    {"Label_CFG_GP_PressLow_ON", "Pressure drop/rise"},
    {"Label_CFG_Inject_Detect", "Injection type"},
    {"Label_CFG_Led_Mimic", "Switch panel"},
    {"Label_CFG_Level1", "1"},
    {"Label_CFG_Level2", "2"},
    {"Label_CFG_Level3", "3"},
    {"Label_CFG_Level4", "4"},
    {"Label_CFG_Level5", "5"},
    {"Label_CFG_Level_Type", "Level type"},
    {"Label_CFG_MAP_Sensor_C1", "C1"},
    {"Label_CFG_MAP_Sensor_C2", "C2"},
    {"Label_CFG_Press_Absolute", "Absolute"},
    {"Label_CFG_Press_Relative", "Relative"},
    {"Label_CFG_SaveMap_RPM_From", "from"},
    {"Label_CFG_SaveMap_RPM_To", "to"},
    {"Label_DataBits", "Data bits"},
    {"Label_FlowControl", "Flow control"},
    {"Label_GEN_Averaging_Num", "Number"},
    {"Label_INI_Delay_Compensation", "Delay Compensation"},
    {"Label_OSC_File_Both", "Both"},
    {"Label_OSC_Record", "rec"},
    {"Label_OSC_Sec", "Sec"},
    {"Label_OSC_TempAUX1", "AUX-1"},
    {"Label_Parity", "Parity"},
    {"Label_Port", "Port"},
    {"Label_StopBits", "Stop bits"},
    {"Parity_Even", "Even"},
    {"Parity_Mark", "Mark"},
    {"Parity_None", "None"},
    {"Parity_Odd", "Odd"},
    {"Parity_Space", "Space"},
    {"Redo", "Redo"},
    {"Undo", "Undo"},
};

// Entries whose German text is rightly the English one: names, units and
// letters, and words German spells the same way.
const QSet<QString> Same_As_English = {
    // Words German spells the same.
    "Version", "Label_About_Ver", "Label_Loader_File_Ver", "Gas", "GAS", "Label_ACB_Gas", "Start",
    "Mode_Level_Pause", "Label_ACB_Pause", "ACB_Pause_Hint", "Label_CFG_Owner_Name", "Button_DTB_User_Name",
    "Label_Loader_File_Name", "Column_CFG_Diff_Key", "Memo_ERR_OK", "Button_OK", "Label_Port",
    // G for Gas.
    "Gas_Char",
    // Units.
    "Dim_Bar_Long", "Dim_Hour_Short", "Dim_MS_Short", "Dim_MKS_Short", "Dim_kHz_Short", "Dim_km_Short", "Dim_kmh_Short",
    "Label_ERR_CPU_Freq_Dim", "Label_ACB_Pause_Dim",
    "Label_ACB_Stabil_Time_Dim", "Label_ACB_Stabil_Range_Dim", "Label_ACB_Compar_Range_Dim",
    // Names of the program, of a sensor input, of sensor constants and of flow controls; numbers.
    "Button_QuorelGAS_Hint", "Label_OSC_TempAUX1", "Label_CFG_MAP_Sensor_C1", "Label_CFG_MAP_Sensor_C2",
    "Flow_Hardware", "Flow_Software", "Label_CFG_Level1", "Label_CFG_Level2", "Label_CFG_Level3",
    "Label_CFG_Level4", "Label_CFG_Level5",
};

// Returns the raw bytes, or an empty array when the file cannot be opened. The encoding test
// reports that case together with the path.
QByteArray German_Bytes()
{
    QFile file(German_File);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const Language_Table& German_Table()
{
    // Parsed on the first call and then shared by every later test in the run. The charset must
    // match the file's bytes, or umlauts would decode to other characters.
    static const Language_Table table = Parse_Language_File(German_Bytes(), German_Charset);
    return table;
}

// What a text must keep from its English original: placeholders, line
// breaks, accelerator marks, and a closing colon that a value follows.
std::string Kept_Marks(const QString& text)
{
    // The alternatives are, in order: numbered placeholders such as %1, a written backslash-n
    // pair, a real line feed, an ampersand not followed by another, and a colon at the very end.
    // For "Whole samples: %1" only %1 is found, because the colon is not last.
    static const QRegularExpression marks(QStringLiteral(R"(%\d+|\\n|\n|&(?!&)|:$)"));
    QStringList found;
    for (auto it = marks.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    // Sorting makes the comparison ignore order. A translation may move %1 and %2 or place a break
    // elsewhere, but it must keep the same number of each mark.
    found.sort();
    // Returned as std::string so that gtest prints both mark lists on a mismatch.
    return found.join(QLatin1Char(' ')).toStdString();
}

// Every key with its English text: the English table and the fallbacks.
QList<std::pair<QString, QString>> All_English()
{
    // Table rows come first, then the fallbacks; the German tests treat both alike.
    QList<std::pair<QString, QString>> all;
    for (const Language_En_Row& row : Language_En())
        all.append({QString::fromLatin1(row.Key), QString::fromUtf16(row.Text)});
    // Fallback texts are narrow literals read as UTF-8, unlike the table's UTF-16 texts.
    for (const auto& [key, english] : Fallback_Keys)
        all.append({QString::fromLatin1(key), QString::fromUtf8(english)});
    return all;
}

} // namespace

TEST(German_Language_File, Is_Windows_1252_Text_With_CR_LF_Lines)
{
    const QByteArray bytes = German_Bytes();
    ASSERT_FALSE(bytes.isEmpty()) << German_File.toStdString();
    const QString text = Decode_Code_Page(bytes, German_Charset);
    // A replacement character would mean bytes the chosen code page could not map.
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    // Saved as UTF-8, an umlaut would read as two characters, "Ã" first.
    EXPECT_FALSE(text.contains(QChar(0x00C3)));
    // Each character must appear at least once, which shows the file carries these letters in a
    // form that charset 1 decodes to them.
    for (const QChar c : QStringLiteral(u"äöüÄÖÜß°"))
        EXPECT_TRUE(text.contains(c)) << "no " << QString(c).toStdString();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The cast keeps bytes from 128 up, where windows-1252 puts the umlauts, from turning
        // negative on a signed char and tripping the control-byte check.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n') {
            // Every LF must follow a CR; the i > 0 test keeps an LF in the first byte from reading
            // before the array.
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        } else if (byte < 32) {
            // Any other byte below 32 may only be a CR or a tab.
            EXPECT_TRUE(byte == '\r' || byte == '\t') << "control byte " << int(byte) << " at " << i;
        }
    }
}

TEST(German_Language_File, Has_Each_Key_Once_And_Only_Keys_The_Program_Asks_For)
{
    // Keys read from the file are compared here in upper case, so each known key is upper-cased
    // first.
    QSet<QString> known;
    for (const auto& entry : All_English())
        known.insert(Upper_Ascii(entry.first));
    const Language_Table& table = German_Table();
    // Over 700 keys must be read, so an unreadable or misparsed file cannot pass the loop below
    // with nothing in it.
    ASSERT_GT(table.Keys.size(), 700);
    QSet<QString> seen;
    for (const QString& key : table.Keys) {
        EXPECT_FALSE(seen.contains(key)) << "twice: " << key.toStdString();
        seen.insert(key);
        // Keys ending in _REM are allowed in the file even though the program never asks for them.
        EXPECT_TRUE(known.contains(key) || key.endsWith(QLatin1String("_REM"))) << "unknown key " << key.toStdString();
    }
}

TEST(German_Language_File, Every_Key_Has_A_German_Text_That_Keeps_The_Marks)
{
    const Language_Table& table = German_Table();
    for (const auto& [key, english] : All_English()) {
        // Keys are looked up in their written case; the test expects Find to match them against
        // the stored upper-case keys.
        const std::optional<QString> german = table.Find(key);
        if (!german) {
            // The failure is recorded without stopping, so one run lists every missing key.
            ADD_FAILURE() << "missing " << key.toStdString();
            continue;
        }
        EXPECT_FALSE(german->isEmpty()) << "empty " << key.toStdString();
        // Marks are compared as sorted lists, so each German text keeps every placeholder, line
        // break, accelerator and trailing colon of its English original.
        EXPECT_EQ(Kept_Marks(*german), Kept_Marks(english)) << key.toStdString();
        // Keys on the list must equal the English text exactly, and all others must differ from
        // it, which catches English copied in untranslated.
        if (Same_As_English.contains(key)) {
            EXPECT_EQ(*german, english) << key.toStdString() << " is on the list of texts kept as in English";
        } else {
            EXPECT_NE(*german, english) << "untranslated " << key.toStdString();
        }
    }
}

TEST(German_Language_File, Is_Listed_And_Selected_Through_The_Language_State)
{
    // A local state is used, so the shared Language() is left untouched.
    Language_State state;
    state.Folder = Data_Folder;
    state.List_Languages();
    EXPECT_TRUE(state.Languages.contains(QStringLiteral("Deutsch")));

    // Selecting by a lowercase name must succeed and store the listed spelling, Deutsch.
    ASSERT_TRUE(state.Select_Language(QStringLiteral("deutsch")));
    EXPECT_EQ(state.Language_Name, QStringLiteral("Deutsch"));
    // Dim_Degree_Short is not on the same-as-English list, so the German °C must differ from the
    // English degree sign with Cyrillic Es. GAS stands for a text that is rightly the same in both
    // languages.
    const std::pair<const char*, const char16_t*> cases[] = {
        {"TabSheet_General", u"Allgemein"},
        {"Back", u"Zurück"},
        {"Form_FONT", u"Schrift, Größe, Stil, Farbe"},
        {"Error_OverWrite", u"Eine Datei mit diesem Namen existiert bereits. Überschreiben?"},
        {"Label_Loader_Prompt_off",
         u"Zündung ausschalten und warten, bis das Programm die Verbindung trennt. "
         u"PROGRAMM NICHT SCHLIESSEN! ADAPTER NICHT ABZIEHEN!"},
        {"Dim_Degree_Short", u"°C"},
        {"GAS", u"Gas"},
    };
    for (const auto& [key, german] : cases)
        EXPECT_EQ(state.Text(QString::fromLatin1(key)), QString::fromUtf16(german)) << key;

    // Switching back to English must give English texts again, not the German ones selected
    // before.
    ASSERT_TRUE(state.Select_Language(QStringLiteral("English")));
    EXPECT_EQ(state.Text(QStringLiteral("Back")), QStringLiteral("Back"));
}
