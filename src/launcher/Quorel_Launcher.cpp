/*
 * Provides the launcher's helpers. They choose the program to start and its slogan colour, read
 * the program's settings file, look up texts in built-in English or a language file, place the
 * splash and count down. The order of Known_Programs gives the 1-based index that Select_Program
 * reports and that picks the slogan colour. Launcher_Text falls back to English whenever the file
 * or the key cannot be found, but a key present with an empty text returns empty.
 */
#include "launcher/Quorel_Launcher.h"

#include "language/Quorel_Code_Page.h"
#include "settings/Quorel_Ini.h"

#include <QFile>
#include <QFileInfo>
#include <QRect>

// The order matters: entry i has index i + 1, and main uses entry 0 as the fallback program.
const std::array<Known_Program, 3> Known_Programs = {{
    {"QuorelGAS", QColor(0x80, 0x80, 0x00)},
    {"Nodrafin", QColor(0xFF, 0x00, 0x00)},
    {"Velmoran", QColor(0xFF, 0xFF, 0x00)},
}};

bool Safe_Program_Name(const QString& program)
{
    // Rejects names that could reach outside the folder (separators, "." and "..") and names
    // holding a NUL.
    return !program.isEmpty() && !program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'))
           && program != QLatin1String(".") && program != QLatin1String("..") && !program.contains(QChar(0));
}

QString Program_Executable(const QString& program_folder, const QString& program)
{
    // The name is joined as given, with no extension added.
    return program_folder + QLatin1Char('/') + program;
}

bool Program_Present(const QString& program_folder, const QString& program)
{
    if (!Safe_Program_Name(program))
        return false;
    const QFileInfo info(Program_Executable(program_folder, program));
    return info.isFile();
}

Launcher_Selection Select_Program(const QString& program_folder, const QString& argument_1,
                                  const QString& argument_2)
{
    Launcher_Selection s;
    for (int i = 0; i < int(Known_Programs.size()); ++i) {
        const QString name = QLatin1String(Known_Programs[size_t(i)].Name);
        // A known name counts only when its file is present in the folder; otherwise it is treated
        // like an unknown name.
        if (name.compare(argument_1, Qt::CaseInsensitive) == 0 && Program_Present(program_folder, name)) {
            s.program = name;
            s.index = i + 1;
            s.known = true;
        }
    }
    // An unknown or absent program is still started by its given name. argument_2 only picks the
    // look it borrows.
    if (!s.known) {
        s.program = argument_1;
        for (int i = 0; i < int(Known_Programs.size()); ++i)
            if (QLatin1String(Known_Programs[size_t(i)].Name).compare(argument_2, Qt::CaseInsensitive) == 0)
                s.index = i + 1;
    }
    // Index 0 means neither argument named a known program, so the defaults stay.
    if (s.index != 0) {
        s.slogan_colour = Known_Programs[size_t(s.index - 1)].Slogan_Colour;
        s.coloured_messages = s.index == OpenGL_Program_Index;
    }
    return s;
}

QColor Colour_From_Value(int value)
{
    // The lowest byte is red: 0x0000FF gives red 255, and 0xFF0000 gives blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

Launcher_Settings Read_Launcher_Settings(const QString& program_folder, const QString& program)
{
    Launcher_Settings s;
    // An unsafe name returns the defaults without reading any file.
    if (!Safe_Program_Name(program))
        return s;
    Ini_File ini;
    if (!ini.Ini_Load(program_folder + QLatin1Char('/') + program + QStringLiteral(".ini"),
                     Ini_File::Own_Language_Charset))
        return s;
    // A blank language value keeps the default.
    if (const auto v = ini.Ini_Read_Text(QStringLiteral("Language")); v && !v->trimmed().isEmpty())
        s.Language = *v;
    if (const auto v = ini.Ini_Read_Bool(QStringLiteral("Auto_Position")))
        s.Auto_Position = *v;
    if (const auto v = ini.Ini_Read_Bool(QStringLiteral("Full_Screen")))
        s.Full_Screen = *v;
    // A position key present but not an integer leaves the place undefined.
    const auto read_position = [&](const char* key, int& field) {
        // An absent key leaves both the field and Position_Valid untouched.
        if (!ini.Ini_Find(QLatin1String(key)))
            return;
        if (const auto v = ini.Ini_Read_Int(QLatin1String(key)))
            field = *v;
        else
            s.Position_Valid = false;
    };
    read_position("Position_Top", s.Position_Top);
    read_position("Position_Left", s.Position_Left);
    // Read after Language, so the font keys are "<language>_N" and "<language>_C" of the language
    // just read.
    if (const auto v = ini.Ini_Read_Text(s.Language + QStringLiteral("_N")); v && !v->trimmed().isEmpty())
        s.Font_Name = *v;
    if (const auto v = ini.Ini_Read_Int(s.Language + QStringLiteral("_C")))
        s.Font_Charset = *v;
    // Has_Slogan_Colour is set only when the value reads as an integer.
    if (const auto v = ini.Ini_Read_Int(QStringLiteral("Slogan_Color"))) {
        s.Has_Slogan_Colour = true;
        s.Slogan_Colour = Colour_From_Value(*v);
    }
    return s;
}

QString Launcher_English(const QString& key)
{
    static const std::array<std::pair<const char*, const char*>, 7> Rows = {{
        {"PreStart_Program_1", "Unique setting opportunity"},
        {"PreStart_Program_2", "Setting by one touch"},
        {"PreStart_Program_3", "Aesthetics and perfection settings"},
        {"PreStart_Load", "Loading program"},
        {"PreStart_Loaded", "The program will be loaded after"},
        {"Dim_Sec_Long", "seconds"},
        {"Loader_3D_No_OpenGL", "Your computer does not support the video mode to run from the program. "
                                "To configure the unit run one of the programs offered."},
    }};
    for (const auto& [k, text] : Rows)
        if (key == QLatin1String(k))
            return QString::fromLatin1(text);
    // An unknown key gives an empty string.
    return QString();
}

QString Launcher_Text(const QString& language_folder, const QString& language, int charset, const QString& key)
{
    if (language == QLatin1String("English"))
        return Launcher_English(key);
    QFile file(language_folder + QLatin1Char('/') + language + QStringLiteral(".lng"));
    // The check on '/' short-circuits, so such a name never opens a file and gets English.
    if (language.contains(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly))
        return Launcher_English(key);
    // Decoded with the charset from the settings, so the same file reads differently under another
    // charset.
    const QString text = Decode_Code_Page(file.readAll(), charset);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The first line is a title.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        qsizetype start = 0;
        // Leading characters up to code 32 are stripped, spaces and control characters alike.
        while (start < line.size() && line[start].unicode() <= 32)
            ++start;
        line = line.mid(start);
        // Lines starting with '{' are skipped.
        if (line.isEmpty() || line.front() == QLatin1Char('{'))
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        // The key is the text before the first space, compared without case. The first matching
        // line wins.
        if (line.left(space).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString found = line.mid(space + 1).trimmed();
        return found;   // an empty text too: the file holds the key
    }
    return Launcher_English(key);
}

QPoint Splash_Position(const Launcher_Settings& settings, const QSize& window, const QRect& screen)
{
    // The splash is centred on the screen unless auto-position is on, full screen is off and both
    // positions read well. For example, a 400x300 window on a 1920x1080 screen at 0,0 goes to
    // (760, 390).
    if (!settings.Auto_Position || settings.Full_Screen || !settings.Position_Valid)
        return QPoint(screen.left() + (screen.width() - window.width()) / 2,
                      screen.top() + (screen.height() - window.height()) / 2);
    // C++ division truncates toward zero, as the layout asks.
    const int top = settings.Position_Top + 30 + (520 - window.height()) / 2;
    // For example, Position_Top 100 and window height 301 give top = 100 + 30 + 219/2 = 239. A
    // window of height 525 gives (520 - 525)/2 = -2, not -3.
    const int left = settings.Position_Left + (788 - window.width()) / 2;
    return QPoint(left, top);
}

std::optional<int> Launcher_Countdown::Tick()
{
    // Once the count reaches zero, the countdown stops and each later tick returns nothing.
    if (countdown_ <= 0) {
        running_ = false;
        return std::nullopt;
    }
    const int seconds = Seconds_Left();
    // When Seconds_Left reports 0 with more than 3 ticks left, the count drops to 3. For example,
    // a count of 10 becomes 3, then 2 after this tick.
    if (seconds == 0 && countdown_ > 3)
        countdown_ = 3;
    --countdown_;
    // Returns the seconds read before the decrement.
    return seconds;
}
