#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

// The launcher's knowledge without a window: the programs it knows, which
// one a command line selects, the settings it reads from that program's
// settings file, its texts and where its splash goes.

struct Known_Program
{
    const char* Name;
    QColor Slogan_Colour;
};
// Index 1 .. 3 in the launcher's numbering is entry 0 .. 2 here.
extern const std::array<Known_Program, 3> Known_Programs;
inline constexpr int OpenGL_Program_Index = 3;   // "Velmoran" needs OpenGL

// The folder a program's executable lives in and its path there (no
// extension on this system).
QString Program_Executable(const QString& program_folder, const QString& program);
bool Program_Present(const QString& program_folder, const QString& program);
// A name that can be a file name in the program folder.
bool Safe_Program_Name(const QString& program);

struct Launcher_Selection
{
    QString program;   // may be empty
    int index = 0;     // 0 .. 3, 0 = none
    bool known = false;   // argument 1 is a known program present in the folder
    QColor slogan_colour = QColor(0xFF, 0x00, 0x00);
    bool coloured_messages = false;   // the message and countdown labels take the slogan colour
};
Launcher_Selection Select_Program(const QString& program_folder, const QString& argument_1,
                                  const QString& argument_2);

struct Launcher_Settings
{
    QString Language = QStringLiteral("English");
    bool Auto_Position = false;
    bool Full_Screen = false;
    // Integers in the file; a value that is no integer leaves none and the
    // splash is centred.
    bool Position_Valid = true;
    int Position_Top = 0;
    int Position_Left = 0;
    QString Font_Name = QStringLiteral("Tahoma");
    int Font_Charset = 1;
    bool Has_Slogan_Colour = false;
    QColor Slogan_Colour;
};
// Reads program folder + program + ".ini" when it exists; defaults otherwise.
// The file is only read, never written.
Launcher_Settings Read_Launcher_Settings(const QString& program_folder, const QString& program);

// The colour of a settings value blue * 65536 + green * 256 + red.
QColor Colour_From_Value(int value);

// The launcher's texts: the built-in English text of one of its keys, or
// empty for any other key.
QString Launcher_English(const QString& key);
// The text of a key in a language: its file Language folder + language +
// ".lng" is read afresh for every lookup; only a space separates key and
// text, and a line without one is skipped. A missing file or key gives
// the English text.
QString Launcher_Text(const QString& language_folder, const QString& language, int charset, const QString& key);

// Where the splash window's top-left corner goes. The splash is centred on
// the screen unless Auto_Position is on and the main window was not full
// screen; then it is centred over the main window's 788 x 520 area at its
// stored place, 30 pixels lower.
QPoint Splash_Position(const Launcher_Settings& settings, const QSize& window, const QRect& screen);

// The countdown after a start: 22 ticks of 100 ms. Each tick gives the
// seconds shown, then closes when no tick is left.
class Launcher_Countdown
{
public:
    static constexpr int Interval_Ms = 100;
    static constexpr int Start_Ticks = 22;

    void Start() { countdown_ = Start_Ticks; running_ = true; }
    bool Running() const { return running_; }
    // Seconds shown now.
    int Seconds_Left() const { return countdown_ * Interval_Ms / 1000; }
    // One tick: the seconds to show, or none when the window is to close.
    std::optional<int> Tick();

private:
    int countdown_ = 0;
    bool running_ = false;
};
