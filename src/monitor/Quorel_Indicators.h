#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Timer.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Factor_Grids;
class Ini_File;
class Settings_Class;
class Texts_Listener;
struct Live_Data_Record;

// The two text panels of an indicator window.
enum class Indicator_Panel
{
    Digits,
    Unit,
};

// One open indicator window as the set keeps it. The set writes it; the
// window on screen shows it.
struct Indicator_Window
{
    int Number = 0;                 // 1 .. 12
    QString Caption;                // window title: the value's name
    QString Unit;                   // unit line below the digits
    QColor Colour;                  // digits and unit text
    QString Digits;                 // the value text
    int Size_Dig = 40;              // points
    int Size_Dim = 10;              // points
    QRect Panel_ICO;                // frame panel, client coordinates
    QRect Panel_ICO_Dig;            // digits panel, frame panel coordinates
    QRect Panel_ICO_Dim;            // unit panel, frame panel coordinates
};

// The window of one number as the set drives it: TForm_ICO on screen, a
// stand-in in tests.
class Indicator_View
{
public:
    virtual ~Indicator_View() = default;
    // Outer frame in screen pixels: left, top, outer width and height.
    virtual QRect Frame() const = 0;
    virtual void Set_Frame(const QRect& frame) = 0;
    virtual QSize Client_Size() const = 0;
    // Width and height in pixels of text in a panel's font at point_size.
    virtual QSize Text_Size(Indicator_Panel panel, const QString& text, int point_size) const = 0;
    // Everything: caption, colour, unit, panels and font sizes. The first
    // call puts the window on the screen.
    virtual void Show_Window(const Indicator_Window& window) = 0;
    // The value alone, at the live-data rate.
    virtual void Show_Digits(const QString& digits) = 0;
};

// Font sizes the searches keep to, whatever the panel and the text.
inline constexpr int Indicator_Min_Font_Size = 1;
inline constexpr int Indicator_Max_Font_Size = 1000;

// Width and height in pixels of a panel's text at a point size.
using Indicator_Measure = std::function<QSize(int point_size)>;

// The font size for a panel of this size, from the size it has now: the
// narrow side decides first, the other can only make it smaller; each
// search stops `reduction` points below the size at which the text
// reaches the panel's edge (within 10 pixels across, 2 pixels up and down).
// Sizes stay within Indicator_Min_Font_Size .. Indicator_Max_Font_Size.
int Fit_Font(QSize panel, int size, int reduction, const Indicator_Measure& measure);

// A window frame that lies on no screen, moved onto the nearest one (kept
// whole on it where it fits); a frame on some screen, or no screens
// known, stays as it is.
QRect Onto_Screens(const QRect& frame, const std::vector<QRect>& screens);

// The indicator set: up to twelve floating windows, each with one live
// value in large digits, its name as caption and a unit line. Windows open
// from the pages' values, come back from the settings file on every
// connection, and are laid out 200 ms after their size settled.
class Indicator_Set : public QObject
{
    Q_OBJECT
public:
    static constexpr int Count = 12;
    static constexpr int Designed_Client_Width = 193, Designed_Client_Height = 133;
    static constexpr int Min_Width = 150, Min_Height = 100;
    static constexpr int Digits_Percent = 70;
    static constexpr int Digits_Reduction = 5, Unit_Reduction = 3;
    static constexpr int First_Size_Dig = 40, First_Size_Dim = 10;
    static constexpr int Max_Margin = 20;
    // Oscilloscope value fields: RPM, Gas, Petrol, TempAUX1, PressInject,
    // Power, Lambda.
    using Oscilloscope_Fields = std::array<QString, 7>;

    Indicator_Set(Quorel_Clock& clock, const Settings_Class& settings, const Live_Data_Record& live_data,
                  const Factor_Grids& grids, QObject* parent = nullptr);
    ~Indicator_Set() override;

    // The window of number n for the set to drive (the indicator windows'
    // host owns it); nullptr when none can be made. Unowned, nothing opens.
    Owner_Slot<Indicator_View*(int n)> Make_Window;
    // Frames of the screens windows may stand on; unowned, any place goes.
    Owner_Slot<std::vector<QRect>()> Available_Screens;
    // Whether the oscilloscope's start button is enabled, and the texts of
    // its value fields, shown instead of the live values while it is not.
    // Unowned: enabled.
    Owner_Slot<bool()> Oscilloscope_Start_Enabled;
    Owner_Slot<Oscilloscope_Fields()> Oscilloscope_Texts;

    // Caption, colour and unit line of window n, in the selected language.
    static QString Caption_Of(int n);
    static QColor Colour_Of(int n);
    static QString Unit_Of(int n);
    // The value text window n shows now.
    QString Value_Text(int n) const;

    void Open_Indicator(int n);
    void Refresh_Indicators();
    void Layout_Indicator(int n);
    void Layout_All_Indicators();
    // Instruction 196: the windows of the settings file, at their places.
    void Restore_Indicators();
    // The keys of the open windows; the caller saves the file.
    void Save_Indicators(Ini_File& ini) const;

    // Window events.
    // The user closed window n: its keys leave the settings file at once.
    void Close_Indicator(int n);
    // The window asks for a new outer size: the size it may take. A size
    // other than the one last handled for this window lays it out 200 ms
    // after the last request; windows sized within that time are all laid
    // out then.
    QSize Resize_Request(int n, QSize requested);
    // The window went without the user closing it (the program ends).
    void Window_Gone(int n, const Indicator_View* view);

    bool Open(int n) const;
    bool Any_Open() const { return any_open_; }
    bool Ready() const { return ready_; }
    int Current() const { return current_; }
    // The last window size handled, whichever window it was.
    QSize Last_Size() const { return last_size_; }
    int Margin() const;
    // The record of an open window, else nullptr.
    const Indicator_Window* Window(int n) const;
    Indicator_View* View(int n) const;

    Quorel_Timer Timer_ICO;

Q_SIGNALS:
    // Window n was opened or closed.
    void Windows_Changed();

private:
    struct Slot
    {
        Indicator_Window window;
        Indicator_View* view = nullptr;
        // The outer size last handled for this window, and whether it waits
        // for the deferred layout.
        QSize last_size;
        bool layout_due = false;
    };
    // Makes window n if it is not open; caption, colour and unit either way.
    // False when no window could be made.
    bool Create_Window(int n);
    void Apply_Look(Slot& slot);
    void Set_Digits(Slot& slot, const QString& text);
    void Timer_ICO_Fired();
    void Texts_Changed();
    Slot* Find(int n);
    const Slot* Find(int n) const;
    void Update_Any_Open();

    const Settings_Class& settings_;
    const Live_Data_Record& live_data_;
    const Factor_Grids& grids_;
    std::array<std::unique_ptr<Slot>, Count> slots_;
    bool any_open_ = false;
    bool ready_ = false;
    int current_ = 1;
    QSize last_size_;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// The seven settings keys of window n, in the order they are written.
std::array<QString, 7> Indicator_Keys(int n);
