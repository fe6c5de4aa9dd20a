/*
 * Keeps up to Count indicator windows, one slot per number, each holding the window's layout
 * record and the view that draws it; views come from the Make_Window slot and call back through
 * Resize_Request, Window_Gone and Close_Indicator. Opening or restoring creates the slot and
 * places its frame, then Layout_Indicator splits the client area into digit and unit panels and
 * fits both font sizes, while later samples only replace the digits. Size changes wait for
 * Timer_ICO before being laid out. Places and font sizes travel to and from the settings file as
 * seven keys per number.
 */
#include "monitor/Quorel_Indicators.h"

#include "calibration/Quorel_Factor_Grids.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Uses the user's locale, so the decimal separator follows it; Milliseconds below drops the last
// digit first, e.g. 12345 us gives 1234, then 12.34.
QString Fixed(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }
// Times in ms as the live pages show them: (t div 10) / 100.
QString Milliseconds(qint32 time_us) { return Fixed((time_us / 10) / 100.0, 2); }

// Every font size the set stores or starts a fit from passes through here, so a stored size above
// the maximum comes back as the maximum.
int Bound_Size(int size) { return std::clamp(size, Indicator_Min_Font_Size, Indicator_Max_Font_Size); }

// The oscilloscope field a window copies while the start button is disabled.
int Field_Of(int n)
{
    // Index into the Oscilloscope_Texts array; Value_Text asks only for numbers 1 to 8 other than
    // 5, each of which has a field here.
    switch (n) {
    case 1: return 0;   // RPM
    case 2: return 2;   // Petrol
    case 3: return 1;   // Gas
    case 4: return 3;   // TempAUX1
    case 6: return 4;   // PressInject
    case 7: return 5;   // Power
    case 8: return 6;   // Lambda
    default: return -1;
    }
}

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

// ---------------------------------------------------------------- helpers

int Fit_Font(QSize panel, int size, int reduction, const Indicator_Measure& measure)
{
    // The measure callback gives the text's pixel size at a point size; the loops compare against
    // the panel with 10 px of slack in width and 2 px in height.
    const int W = panel.width(), H = panel.height();
    constexpr int Low = Indicator_Min_Font_Size, High = Indicator_Max_Font_Size;
    // Each search tests before its first step and yields the size reached.
    const auto grow_by_width = [&](int s) {
        // Stops at the first size whose text is at least 10 px wider than the panel, or at High.
        while (s < High && W > measure(s).width() - 10)
            ++s;
        return s;
    };
    const auto shrink_by_width = [&](int s) {
        // Stops at the first size whose text is at least 10 px narrower than the panel, or at Low.
        while (s > Low && measure(s).width() > W - 10)
            --s;
        return s;
    };
    const auto grow_by_height = [&](int s) {
        while (s < High && H > measure(s).height() - 2)
            ++s;
        return s;
    };
    const auto shrink_by_height = [&](int s) {
        while (s > Low && measure(s).height() > H - 2)
            --s;
        return s;
    };

    int s = Bound_Size(size);
    const QSize text = measure(s);
    // A tall panel is fitted by width first and only then checked for height; a wide one the other
    // way round, e.g. 200 x 80 fits by height and shrinks further only if the text then overflows
    // 200 px.
    if (W < H) {
        // The reduction is taken off after the search and bounded again, so it can never push the
        // size below the minimum.
        s = Bound_Size((text.width() < W ? grow_by_width(s) : shrink_by_width(s)) - reduction);
        if (measure(s).height() > H)
            s = Bound_Size(shrink_by_height(s) - reduction);
    } else {
        s = Bound_Size((text.height() < H ? grow_by_height(s) : shrink_by_height(s)) - reduction);
        if (measure(s).width() > W)
            s = Bound_Size(shrink_by_width(s) - reduction);
    }
    return s;
}

QRect Onto_Screens(const QRect& frame, const std::vector<QRect>& screens)
{
    // Without a screen list nothing is known, and the frame is kept.
    if (screens.empty())
        return frame;
    // Touching any screen even partly is enough to keep the place.
    for (const QRect& screen : screens)
        if (screen.intersects(frame))
            return frame;
    // The nearest screen: the smallest gap between its edges and the frame's.
    const auto gap = [&frame](const QRect& screen) {
        // QRect's right and bottom are inclusive; e.g. frame at x 3000 width 200 beside a screen
        // 0..1919 gives dx = 3000 - 1919 = 1081, and dy 0 when the rows overlap.
        const qint64 dx = std::max({0, screen.left() - frame.right(), frame.left() - screen.right()});
        const qint64 dy = std::max({0, screen.top() - frame.bottom(), frame.top() - screen.bottom()});
        return dx * dx + dy * dy;
    };
    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        // Empty screens cannot hold the window; if all are empty the frame is returned unchanged
        // below.
        if (screen.isEmpty())
            continue;
        if (const qint64 g = gap(screen); g < best) {
            best = g;
            nearest = &screen;
        }
    }
    if (!nearest)
        return frame;
    // A frame larger than the screen is aligned to the screen's start; otherwise it is pulled just
    // inside, e.g. left 3000, width 200, screen 0..1920 gives clamp(3000, 0, 1720) = 1720, the top
    // staying as it was.
    const auto place = [](int start, int length, int screen_start, int screen_length) {
        if (length >= screen_length)
            return screen_start;
        return std::clamp(start, screen_start, screen_start + screen_length - length);
    };
    QRect moved = frame;
    moved.moveTo(place(frame.left(), frame.width(), nearest->left(), nearest->width()),
                 place(frame.top(), frame.height(), nearest->top(), nearest->height()));
    return moved;
}

// Restore_Indicators, Save_Indicators and Close_Indicator rely on this order: flag, top, left,
// width, height, digits size, unit size.
std::array<QString, 7> Indicator_Keys(int n)
{
    const QString number = QString::number(n);
    return {QStringLiteral("Form_ICO_Flag_") + number,     QStringLiteral("Form_ICO_Top_") + number,
            QStringLiteral("Form_ICO_Left_") + number,     QStringLiteral("Form_ICO_Width_") + number,
            QStringLiteral("Form_ICO_Height_") + number,   QStringLiteral("Form_ICO_Size_Dig_") + number,
            QStringLiteral("Form_ICO_Size_Dim_") + number};
}

// ---------------------------------------------------------------- the set

Indicator_Set::Indicator_Set(Quorel_Clock& clock, const Settings_Class& settings, const Live_Data_Record& live_data,
                             const Factor_Grids& grids, QObject* parent)
    : QObject(parent),
      Timer_ICO(clock, QStringLiteral("Timer_ICO"), 200, false, this),
      settings_(settings),
      live_data_(live_data),
      grids_(grids)
{
    // The timer starts disabled; Resize_Request enables it, and the handler disables it again, so
    // each run fires once.
    Timer_ICO.Set_Handler([this]() { Timer_ICO_Fired(); });
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Texts_Changed(); });
}

Indicator_Set::~Indicator_Set()
{
    // Stopping and unhooking the timer here keeps a pending run from reaching a set that is being
    // destroyed.
    Timer_ICO.Set_Enabled(false);
    Timer_ICO.Set_Handler(nullptr);
}

// Numbers 4 and 5 share one caption, told apart by their unit lines; any number outside 1 to 12
// gets an empty caption.
QString Indicator_Set::Caption_Of(int n)
{
    switch (n) {
    case 1: return Text("RPM");
    case 2: return Text("Petrol");
    case 3: return Text("Gas");
    case 4:
    case 5: return Text("Temperature");
    case 6: return Text("Pressure");
    case 7: return Text("Battery");
    case 8: return Text("Lambda");
    case 9: return Text("Petrol") + QStringLiteral(" / ") + Text("Factor");
    case 10: return Text("CFG_Option_Factor_Press_Petrol");
    case 11: return Text("CFG_Option_Factor_Press_Power");
    case 12: return Text("CFG_Option_Factor_OffSet_Petrol");
    default: return QString();
    }
}

// Numbers 9 to 12 and any unknown number share the last colour.
QColor Indicator_Set::Colour_Of(int n)
{
    switch (n) {
    case 1: return Rgb(0, 0, 255);     // blue
    case 2: return Rgb(128, 128, 0);   // olive
    case 3: return Rgb(0, 128, 0);     // green
    case 4:
    case 5: return Rgb(128, 0, 0);     // maroon
    case 6: return Rgb(0, 128, 128);   // teal
    case 7: return Rgb(0, 0, 128);     // navy
    case 8: return Rgb(128, 0, 128);   // purple
    default: return Rgb(255, 0, 255);  // fuchsia
    }
}

// Numbers 9 to 12 all show the factor unit.
QString Indicator_Set::Unit_Of(int n)
{
    switch (n) {
    case 1: return Text("Dim_RPM_Short");
    case 2:
    case 3: return Text("Dim_MS_Short");
    case 4: return QStringLiteral("AUX1, \u00B0C");
    case 5: return QStringLiteral("AUX2, \u00B0C");
    case 6: return Text("Label_GEN_PressInject") + QStringLiteral(",  ") + Text("Dim_Bar_Long");
    case 7:
    case 8: return Text("Dim_Volt_Long");
    default: return Text("Factor");
    }
}

QString Indicator_Set::Value_Text(int n) const
{
    // When no oscilloscope state is owned the windows count as live; otherwise they follow the
    // start button.
    const bool live = !Oscilloscope_Start_Enabled.Owned() || Oscilloscope_Start_Enabled();
    if (!live && n <= 8) {
        if (n == 5) {
            // Nothing to copy: the window keeps what it shows.
            const Slot* slot = Find(n);
            // Number 5 has no oscilloscope field, so its current digits are returned and
            // Set_Digits then sees no change.
            return slot ? slot->window.Digits : QString();
        }
        // Without an owner of the oscilloscope texts the window is cleared, which also stops
        // Layout_Indicator from refitting its fonts.
        return Oscilloscope_Texts.Owned() ? Oscilloscope_Texts()[size_t(Field_Of(n))] : QString();
    }
    const Live_Data_Record& live_data = live_data_;
    switch (n) {
    case 1: return QString::number(live_data.RPM);
    case 2: return Milliseconds(live_data.Petrol_Mean);
    case 3: return Milliseconds(live_data.Gas_Mean);
    // The number even while the sensor is marked faulty.
    case 4: return Fixed(live_data.TempAUX1 / 10.0, 1);
    case 5: return Fixed(live_data.TempAUX2 / 10.0, 1);
    // Raw values are scaled integers, e.g. 123 gives 1.23; the factor below is in 128ths, so 192
    // gives 1.50.
    case 6: return Fixed(live_data.PressInject / 100.0, 2);
    case 7: return Fixed(live_data.Power / 100.0, 2);
    case 8: return Fixed(live_data.Lambda / 100.0, 2);
    case 9: return Fixed(live_data.Factor / 128.0, 2);
    // The factor windows show the grid's live cell text as the grids already format it.
    case 10: return grids_.Live_Cell_Text(Grid_Kind::Pressure_Factor);
    case 11: return grids_.Live_Cell_Text(Grid_Kind::Gas_Offset);
    case 12: return grids_.Live_Cell_Text(Grid_Kind::Petrol_Offset);
    default: return QString();
    }
}

bool Indicator_Set::Open(int n) const { return Find(n) != nullptr; }

// A negative or oversized offset setting is clamped into 0 to Max_Margin.
int Indicator_Set::Margin() const { return std::clamp(settings_.ICO_Disp_OffSet, 0, Max_Margin); }

const Indicator_Window* Indicator_Set::Window(int n) const
{
    const Slot* slot = Find(n);
    return slot ? &slot->window : nullptr;
}

Indicator_View* Indicator_Set::View(int n) const
{
    const Slot* slot = Find(n);
    return slot ? slot->view : nullptr;
}

Indicator_Set::Slot* Indicator_Set::Find(int n)
{
    // Numbers run from 1, slots from 0; anything outside 1 to Count finds nothing.
    return n >= 1 && n <= Count ? slots_[size_t(n - 1)].get() : nullptr;
}

const Indicator_Set::Slot* Indicator_Set::Find(int n) const
{
    return n >= 1 && n <= Count ? slots_[size_t(n - 1)].get() : nullptr;
}

void Indicator_Set::Update_Any_Open()
{
    // Recomputed after a removal, since another window may still be open.
    any_open_ = std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot != nullptr; });
}

void Indicator_Set::Open_Indicator(int n)
{
    // Records the number as current even when the window already exists.
    if (n < 1 || n > Count)
        return;
    current_ = n;
    // An open window is left as it is, not even brought to the front.
    if (!Open(n) && Create_Window(n))
        Layout_Indicator(n);
    // Set again here because Create_Window cleared it; sizes requested while it was clear were not
    // scheduled.
    ready_ = true;
}

bool Indicator_Set::Create_Window(int n)
{
    // While cleared, Resize_Request only bounds sizes, so the resizes caused by placing the new
    // frame queue no layout.
    ready_ = false;
    if (!Find(n)) {
        // Without a window maker no window can exist and the number stays closed.
        if (!Make_Window.Owned())
            return false;
        const int m = Margin();
        auto slot = std::make_unique<Slot>();
        slot->window.Number = n;
        slot->window.Size_Dig = First_Size_Dig;
        slot->window.Size_Dim = First_Size_Dim;
        slot->view = Make_Window(n);
        // A null view drops the fresh slot, leaving the number closed.
        if (!slot->view)
            return false;
        // The designed client size less a margin on each side, e.g. margin 4 takes 8 px off both
        // width and height.
        last_size_ = QSize(Designed_Client_Width - 2 * m, Designed_Client_Height - 2 * m);
        slot->last_size = last_size_;
        slot->view->Set_Frame(QRect(QPoint(m, m), last_size_));
        // Stored before Apply_Look, which reaches the slot through Find.
        slots_[size_t(n - 1)] = std::move(slot);
        Apply_Look(*Find(n));
        any_open_ = true;
        Q_EMIT Windows_Changed();
        return true;
    }
    // An already open window only has its caption, colour and unit taken again.
    any_open_ = true;
    Apply_Look(*Find(n));
    return true;
}

void Indicator_Set::Apply_Look(Slot& slot)
{
    const int n = slot.window.Number;
    slot.window.Caption = Caption_Of(n);
    slot.window.Colour = Colour_Of(n);
    slot.window.Unit = Unit_Of(n);
}

void Indicator_Set::Set_Digits(Slot& slot, const QString& text)
{
    // An unchanged value does not reach the view, so a steady reading causes no repaint.
    if (slot.window.Digits == text)
        return;
    slot.window.Digits = text;
    slot.view->Show_Digits(text);
}

void Indicator_Set::Refresh_Indicators()
{
    for (int n = 1; n <= Count; ++n)
        if (Slot* slot = Find(n))
            Set_Digits(*slot, Value_Text(n));
}

void Indicator_Set::Layout_Indicator(int n)
{
    Slot* slot = Find(n);
    if (!slot)
        return;
    // Any pending timer layout for this window is served by this one.
    slot->layout_due = false;
    // Runs first so that the font fit measures the current value, not the one from the last
    // layout.
    Refresh_Indicators();
    Indicator_Window& window = slot->window;
    Indicator_View* view = slot->view;
    const int m = Margin();
    const QSize client = view->Client_Size();
    // The panel is the client area less the margin on every side, e.g. client 300 x 200 with
    // margin 4 gives 292 x 192 at (4, 4); Digits_Percent of its height goes to the digits, the
    // rest to the unit line.
    window.Panel_ICO = QRect(m, m, std::max(0, client.width() - 2 * m), std::max(0, client.height() - 2 * m));
    const int digits_height = window.Panel_ICO.height() * Digits_Percent / 100;
    window.Panel_ICO_Dig = QRect(0, 0, window.Panel_ICO.width(), digits_height);
    window.Panel_ICO_Dim = QRect(0, digits_height, window.Panel_ICO.width(), window.Panel_ICO.height() - digits_height);
    // A cleared value field leaves both sizes as they are.
    if (!window.Digits.isEmpty()) {
        // Each fit starts from the window's last size, so small changes move the size only a few
        // steps.
        window.Size_Dig = Fit_Font(window.Panel_ICO_Dig.size(), window.Size_Dig, Digits_Reduction,
                                   [view, &window](int size) {
                                       return view->Text_Size(Indicator_Panel::Digits, window.Digits, size);
                                   });
        window.Size_Dim = Fit_Font(window.Panel_ICO_Dim.size(), window.Size_Dim, Unit_Reduction,
                                   [view, &window](int size) {
                                       return view->Text_Size(Indicator_Panel::Unit, window.Unit, size);
                                   });
    }
    view->Show_Window(window);
}

void Indicator_Set::Layout_All_Indicators()
{
    for (int n = 1; n <= Count; ++n)
        Layout_Indicator(n);
}

void Indicator_Set::Restore_Indicators()
{
    // If the file cannot be loaded nothing is restored, but ready_ is still set below.
    Ini_File ini;
    if (ini.Ini_Load(settings_.File_Path(), Ini_File::Own_Language_Charset)) {
        for (int n = 1; n <= Count; ++n) {
            const std::array<QString, 7> keys = Indicator_Keys(n);
            // A flag that is no "True" or "False" counts as absent.
            if (!ini.Ini_Read_Bool(keys[0]).value_or(false))
                continue;
            current_ = n;
            // A number that cannot get a view is skipped, and the remaining keys are still read.
            if (!Create_Window(n))
                continue;
            Slot& slot = *Find(n);
            const std::optional<int> top = ini.Ini_Read_Int(keys[1]);
            const std::optional<int> left = ini.Ini_Read_Int(keys[2]);
            const std::optional<int> width = ini.Ini_Read_Int(keys[3]);
            const std::optional<int> height = ini.Ini_Read_Int(keys[4]);
            const std::optional<int> size_dig = ini.Ini_Read_Int(keys[5]);
            const std::optional<int> size_dim = ini.Ini_Read_Int(keys[6]);
            // Starts from the frame Create_Window gave, so each missing key keeps that part of it.
            QRect frame = slot.view->Frame();
            if (top)
                frame.moveTop(*top);
            if (left)
                frame.moveLeft(*left);
            // The window cannot be made smaller than its minimum.
            if (width)
                frame.setWidth(std::max(*width, int(Min_Width)));
            if (height)
                frame.setHeight(std::max(*height, int(Min_Height)));
            // A place on a screen that is gone comes back on one that is there.
            if (Available_Screens.Owned())
                frame = Onto_Screens(frame, Available_Screens());
            slot.view->Set_Frame(frame);
            if (size_dig)
                slot.window.Size_Dig = Bound_Size(*size_dig);
            if (size_dim)
                slot.window.Size_Dim = Bound_Size(*size_dim);
            // The shared last size follows the stored size, not the frame moved onto a screen;
            // both widths are the same since moving keeps the size.
            if (width)
                last_size_.setWidth(std::max(*width, int(Min_Width)));
            if (height)
                last_size_.setHeight(std::max(*height, int(Min_Height)));
            // Recording the size now stops the view's own resize echo from scheduling a second
            // layout.
            slot.last_size = frame.size();
            // The stored font sizes are where the fitting starts.
            Layout_Indicator(n);
        }
    }
    ready_ = true;
}

void Indicator_Set::Save_Indicators(Ini_File& ini) const
{
    for (int n = 1; n <= Count; ++n) {
        const Slot* slot = Find(n);
        if (!slot)
            continue;
        const std::array<QString, 7> keys = Indicator_Keys(n);
        const QRect frame = slot->view->Frame();
        // Only open windows are written; closed numbers lose their keys in Close_Indicator
        // instead.
        ini.Ini_Set(keys[0], true, QString());
        ini.Ini_Set(keys[1], frame.top(), QString());
        ini.Ini_Set(keys[2], frame.left(), QString());
        ini.Ini_Set(keys[3], frame.width(), QString());
        ini.Ini_Set(keys[4], frame.height(), QString());
        ini.Ini_Set(keys[5], slot->window.Size_Dig, QString());
        ini.Ini_Set(keys[6], slot->window.Size_Dim, QString());
    }
}

void Indicator_Set::Close_Indicator(int n)
{
    if (!Find(n))
        return;
    // The slot is dropped first, so Window_Gone, called when the view goes, finds nothing left to
    // do.
    slots_[size_t(n - 1)].reset();
    Update_Any_Open();
    Q_EMIT Windows_Changed();

    // The keys go at once, so a later connection does not bring it back.
    // Errors are not reported; a file without them is left untouched.
    const QString path = settings_.File_Path();
    // A settings file that does not exist yet is not created for a deletion.
    if (!QFileInfo(path).isFile())
        return;
    Ini_File ini;
    if (!ini.Ini_Open_For_Write(path, Ini_File::Own_Language_Charset))
        return;
    // Every key is deleted, but the file is saved only when at least one of them was there.
    bool held = false;
    for (const QString& key : Indicator_Keys(n)) {
        held = held || ini.Ini_Find(key) != nullptr;
        ini.Ini_Delete(key);
    }
    if (held)
        ini.Ini_Save(path);
}

QSize Indicator_Set::Resize_Request(int n, QSize requested)
{
    // A request below the minimum is raised to it and returned to the window, which then resizes
    // itself to that.
    const QSize allowed = requested.expandedTo(QSize(Min_Width, Min_Height));
    Slot* slot = Find(n);
    // During creation or restore, or for an unknown number, only the minimum is enforced.
    if (!ready_ || !slot)
        return allowed;
    current_ = n;
    // Each window against its own last size: one that takes the size
    // another window was given last is still laid out.
    if (allowed == slot->last_size)
        return allowed;
    slot->last_size = allowed;
    slot->layout_due = true;
    last_size_ = allowed;
    // Laid out once, 200 ms after the last request.
    Timer_ICO.Set_Enabled(false);
    Timer_ICO.Set_Enabled(true);
    return allowed;
}

void Indicator_Set::Timer_ICO_Fired()
{
    Timer_ICO.Set_Enabled(false);
    // A run during creation or restore is dropped; layout_due marks stay set until a later run or
    // a direct Layout_Indicator clears them.
    if (!ready_)
        return;
    // The current window and any other sized before it within the 200 ms.
    for (int n = 1; n <= Count; ++n)
        if (const Slot* slot = Find(n); slot && slot->layout_due)
            Layout_Indicator(n);
}

void Indicator_Set::Window_Gone(int n, const Indicator_View* view)
{
    Slot* slot = Find(n);
    // A view that no longer owns the slot leaves a newer window for the same number in place.
    if (!slot || slot->view != view)
        return;
    slots_[size_t(n - 1)].reset();
    Update_Any_Open();
    Q_EMIT Windows_Changed();
}

void Indicator_Set::Texts_Changed()
{
    // New texts change captions and unit widths, so every open window is given its look again and
    // refitted.
    for (int n = 1; n <= Count; ++n)
        if (Slot* slot = Find(n)) {
            Apply_Look(*slot);
            Layout_Indicator(n);
        }
}
