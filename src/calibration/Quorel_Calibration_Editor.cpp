/*
 * Turns mouse and key input on the calibration graph into edits of a shared Calibration_Map, and
 * builds the scene the graph draws. Every input handler that touches the map first calls
 * Follow_Map, so a change made elsewhere becomes the new starting point. Move_To either hit-tests
 * or, while dragging, snaps to whole steps and lets Step rewrite the map. A gesture covers one
 * mouse press or one run of arrow presses, and Flush_Gesture reports its net change once through
 * Edit_Finished, together with the map from before. Display state goes out through Display_Changed
 * and Redraw_Needed, and Make_Graph_Scene converts the map and the editor into plot coordinates.
 */
#include "calibration/Quorel_Calibration_Editor.h"

#include "core/Quorel_Timer.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int Points = Calibration_Map::Point_Count;
constexpr int Last = Points - 1;

qint32 Trunc_32(double value)
{
    value = std::trunc(value);
    // Truncates toward zero and saturates to the qint32 range; NaN fails the first test and gives
    // the minimum.
    if (!(value >= double(std::numeric_limits<qint32>::min())))
        return std::numeric_limits<qint32>::min();
    if (value > double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(value);
}

bool Factor_In_Range(double factor) { return factor >= 0 && factor <= Calibration_Map::Factor_Max; }

// value / (100 * unit) with two decimals, rounded half away from zero.
QString Two_Decimals(qint64 value, qint64 unit)
{
    // Integer rounding: with unit 10, 12345 gives 1235, shown as 12.35, and -125 gives -13, shown
    // as -0.13.
    const qint64 hundredths = value >= 0 ? (value + unit / 2) / unit : -((-value + unit / 2) / unit);
    return QLocale().toString(double(hundredths) / 100.0, 'f', 2);
}

// Hundredths shown with at most four significant digits: 1.00 as "1".
QString General(qint64 hundredths) { return QLocale().toString(double(hundredths) / 100.0, 'g', 4); }

} // namespace

// ---------------------------------------------------------------- geometry

int Calibration_Editor::X_Of(qint32 petrol) { return Trunc_32(double(petrol) * Plot_Width / Petrol_Axis); }

// Inverse of X_Of; both truncate, so a petrol time taken to a pixel and back can come out
// different.
qint32 Calibration_Editor::T_Of(int x) { return Trunc_32(double(x) * Petrol_Axis / Plot_Width); }

int Calibration_Editor::Y_Of(qint32 factor)
{
    // Y grows downward: factor 0 lands on Plot_Height and Factor_Axis lands on 0.
    return Trunc_32(double(Plot_Height) - std::trunc(double(factor) * Plot_Height / Factor_Axis));
}

qint32 Calibration_Editor::F_Of(int y) { return Trunc_32((double(Plot_Height) - y) * Factor_Axis / Plot_Height); }

QPoint Calibration_Editor::Scale_Back(QPoint displayed_pos, QSize displayed_size)
{
    if (displayed_size.width() <= 0 || displayed_size.height() <= 0)
        return displayed_pos;
    // Fixed-point scale in thousandths: an image twice as wide as its displayed size gives sx =
    // 2000, taking x = 100 to 200.
    const qint64 sx = qint64(Image_Width) * 1000 / displayed_size.width();
    const qint64 sy = qint64(Image_Height) * 1000 / displayed_size.height();
    return QPoint(int(qint64(displayed_pos.x()) * sx / 1000), int(qint64(displayed_pos.y()) * sy / 1000));
}

// ---------------------------------------------------------------- texts

QString Calibration_Editor::Factor_Text(qint32 factor) { return Two_Decimals(factor, 100); }

QString Calibration_Editor::Petrol_Text(qint32 petrol_us) { return Two_Decimals(petrol_us, 10); }

// Integer division drops two digits before formatting, so 12399 shows as "1.23" without rounding.
QString Calibration_Editor::Cursor_Factor_Text(qint32 factor) { return General(factor / 100); }

QString Calibration_Editor::Cursor_Petrol_Text(qint32 petrol_us) { return General(petrol_us / 10); }

QString Calibration_Editor::Point_Hint(int point) { return QString::number(point) + QStringLiteral(" point"); }

// ---------------------------------------------------------------- editor

Calibration_Editor::Calibration_Editor(Calibration_Map& map, Quorel_Clock& clock, QObject* parent)
    : QObject(parent),
      map_(map),
      timer_knik_point_(new Quorel_Timer(clock, QStringLiteral("Timer_KnikPoint"), Knik_Quick_Click_Ms, false, this))
{
    // The timer switches itself off when it fires, so while it is on the press is still a quick
    // click: moves are ignored, and a release chooses a break point.
    timer_knik_point_->Set_Handler([this]() { timer_knik_point_->Set_Enabled(false); });
    // This editor owns the map's Clear_Selection slot until the destructor releases it.
    Must_Own(map_.Clear_Selection.Own([this]() {
        Clear_Selection();
        Q_EMIT Map_Received();
    }),
             "map decoded");
    // These snapshots let Follow_Map tell changes made elsewhere from this editor's own.
    seen_petrol_ = map_.Petrol_Time;
    seen_factor_ = map_.Factor;
    saved_factors_ = map_.Factor;
}

Calibration_Editor::~Calibration_Editor() { map_.Clear_Selection.Release(); }

void Calibration_Editor::Mouse_Down(Qt::MouseButton button)
{
    Follow_Map();
    // An open gesture, such as an arrow run, is reported before this press starts its own.
    End_Gesture();
    if (keyboard_selection_) {
        // The mouse takes over: the point under the cursor, not the one the
        // number key chose, is the one a drag moves.
        keyboard_selection_ = false;
        selected_ = -1;
        if (last_mouse_)
            Hit_Test(T_Of(last_mouse_->x() - Plot_Left), F_Of(last_mouse_->y() - Plot_Top));
        Q_EMIT Redraw_Needed();
    }
    // Only the left button drags; the right one asks for a break point and arms the timer.
    dragging_ = button == Qt::LeftButton;
    if (button == Qt::RightButton) {
        knik_select_ = true;
        knik_armed_ = true;
    }
    // knik_armed_ can remain set from an earlier Resolve_Knik, so a left press may start the timer
    // too.
    if (knik_armed_)
        timer_knik_point_->Set_Enabled(true);
    // Step restores these factors on every move, so a rescale is measured from the press.
    Save_Factors();
    mouse_held_ = true;
    Begin_Gesture(Gesture::Mouse);
}

void Calibration_Editor::Mouse_Move(QPoint pos)
{
    last_mouse_ = pos;
    Follow_Map();
    // A keyboard selection or a running quick-click timer freezes the mouse.
    if (keyboard_selection_ || timer_knik_point_->Enabled())
        return;
    Move_To(T_Of(pos.x() - Plot_Left), F_Of(pos.y() - Plot_Top), mouse_held_);
}

void Calibration_Editor::Mouse_Up(QPoint pos)
{
    last_mouse_ = pos;
    Follow_Map();
    // A release within the timer's span makes Move_To resolve the break point at the selected
    // point.
    if (timer_knik_point_->Enabled())
        knik_select_ = true;
    Move_To(T_Of(pos.x() - Plot_Left), F_Of(pos.y() - Plot_Top), mouse_held_);
    dragging_ = false;
    knik_select_ = false;
    keyboard_selection_ = false;
    mouse_held_ = false;
    if (selected_ != -1) {
        selected_ = -1;
        Q_EMIT Redraw_Needed();
    }
    if (gesture_ == Gesture::Mouse)
        End_Gesture();
    // Emitted on every release, whether or not the map changed.
    Q_EMIT Released_For_Transmit();
}

void Calibration_Editor::Select_By_Number(int n)
{
    Follow_Map();
    if (n < 0 || n > Last)
        return;
    // A number ends an arrow run, so that run becomes one edit.
    if (gesture_ == Gesture::Keyboard)
        End_Gesture();
    Q_EMIT Focus_Position_Edit();
    // While a break point is asked for, the number names it, even the
    // number of the point that is selected.
    if (n == selected_ && !knik_pending_) {
        selected_ = -1;
        keyboard_selection_ = false;
        dragging_ = false;
        Q_EMIT Focus_Tab();
        Q_EMIT Redraw_Needed();
    } else {
        selected_ = n;
        if (!knik_pending_)
            keyboard_selection_ = true;
    }
    // Resolve_Knik clears selected_, so no point stays shown after a break-point choice.
    if (knik_pending_)
        Resolve_Knik();
    Save_Factors();
    if (selected_ >= 0)
        Show_Point(selected_);
}

void Calibration_Editor::Key_P()
{
    // With knik_select_ set and no drag, the next resolved middle point becomes the break point.
    knik_pending_ = true;
    knik_select_ = true;
    dragging_ = false;
}

void Calibration_Editor::Key_P_Released()
{
    // A break point still asked for by P is no longer; a right button that
    // is held keeps choosing until it is released.
    if (knik_pending_ && knik_select_) {
        knik_pending_ = false;
        if (!mouse_held_)
            knik_select_ = false;
    }
}

void Calibration_Editor::Key_O()
{
    // Sets dragging_, so that if the chosen point is the break point, Resolve_Knik removes it; any
    // other point leaves it.
    if (!knik_armed_)
        return;
    knik_pending_ = true;
    dragging_ = true;
    knik_select_ = false;
}

void Calibration_Editor::Escape()
{
    Follow_Map();
    if (gesture_ == Gesture::Keyboard)
        End_Gesture();
    selected_ = -1;
    dragging_ = false;
    keyboard_selection_ = false;
    Q_EMIT Redraw_Needed();
}

void Calibration_Editor::Arrow(int dx, int dy)
{
    Follow_Map();
    if (!keyboard_selection_ || selected_ < 0 || selected_ > Last)
        return;
    // Only the sign counts: dx = 5 moves one step, like dx = 1.
    dx = (dx > 0) - (dx < 0);
    dy = (dy > 0) - (dy < 0);
    if (dx == 0 && dy == 0)
        return;
    // Arrow presses up to Arrow_Released form one gesture, and so one edit.
    if (gesture_ != Gesture::Keyboard) {
        End_Gesture();
        Begin_Gesture(Gesture::Keyboard);
    }
    dragging_ = true;
    // Starting from the point itself, each press meets Move_To's threshold and moves exactly one
    // step if Step accepts it.
    Move_To(qint64(map_.Petrol_Time[size_t(selected_)]) + dx * Petrol_Step,
            qint64(map_.Factor[size_t(selected_)]) + dy * Factor_Step, true);
}

void Calibration_Editor::Arrow_Released()
{
    Follow_Map();
    if (gesture_ == Gesture::Keyboard)
        End_Gesture();
}

void Calibration_Editor::Clear_Selection()
{
    if (map_.Petrol_Time == seen_petrol_ && map_.Factor == seen_factor_) {
        // The map still holds this gesture's work: it is one edit, and what
        // follows in the same gesture is another.
        Flush_Gesture();
    } else {
        Follow_Map();
    }
    selected_ = -1;
    keyboard_selection_ = false;
    Q_EMIT Redraw_Needed();
}

// ---------------------------------------------------------------- moves

void Calibration_Editor::Move_To(qint64 t, qint64 f, bool held)
{
    // A position outside the axes is dropped without even updating the cursor.
    if (t < 0 || t > Petrol_Axis || f < 0 || f > Factor_Axis)
        return;
    Show_Cursor(qint32(t), qint32(f));
    // Only a held button or an arrow key drags: after "O" a bare hover
    // must not move the point under the cursor.
    if (!dragging_ || !held || selected_ < 0) {
        Hit_Test(qint32(t), qint32(f));
    } else if (std::llabs(t - anchor_petrol_) >= Petrol_Step || std::llabs(f - anchor_factor_) >= Factor_Step) {
        // A smaller move changes nothing, but a quick click still reaches
        // the break point below.
        qint64 at = anchor_petrol_;
        qint64 af = anchor_factor_;
        // Snaps to whole steps from the anchor in either direction: with a step of 10 and an
        // anchor of 100, t = 127 gives 120 and t = 81 gives 90.
        if (t - at > Petrol_Step - 1)
            at += (t - at) / Petrol_Step * Petrol_Step;
        if (at - t > Petrol_Step - 1)
            at -= (at - t) / Petrol_Step * Petrol_Step;
        if (f - af > Factor_Step - 1)
            af += (f - af) / Factor_Step * Factor_Step;
        if (af - f > Factor_Step - 1)
            af -= (af - f) / Factor_Step * Factor_Step;
        anchor_petrol_ = qint32(at);
        anchor_factor_ = qint32(af);
        Show_Cursor(anchor_petrol_, anchor_factor_);
        // A held button whose gesture a key ended goes on as a new one.
        if (gesture_ == Gesture::None)
            Begin_Gesture(Gesture::Mouse);
        Step(anchor_petrol_, anchor_factor_);
        Q_EMIT Redraw_Needed();
    }
    // A quick click or P resolves the break point at the selected point.
    if (knik_select_ && selected_ >= 0) {
        knik_pending_ = true;
        Resolve_Knik();
    }
}

void Calibration_Editor::Step(qint32 t, qint32 f)
{
    const Point_Values petrol_was = map_.Petrol_Time;
    const Point_Values factor_was = map_.Factor;
    // The extremes are taken from the factors as they stand now, before the saved ones are put
    // back.
    const auto [lowest, highest] = std::minmax_element(map_.Factor.begin(), map_.Factor.end());
    const qint64 fmin = *lowest;
    const qint64 fmax = *highest;
    // Each move is recomputed from saved_factors_, so moves do not add up.
    map_.Factor = saved_factors_;

    const int k = selected_;
    if (k == 0) {
        const qint64 dy = qint64(f) - map_.Factor[0];
        // Without a break point, point 0 shifts the whole curve by dy if every factor stays in
        // 0..Factor_Axis; for example, saved factors 1000 and 5000 with f = 1500 both rise by 500.
        if (knik_ == 0 && fmax + dy <= Factor_Axis && fmin + dy >= 0) {
            for (qint32& factor : map_.Factor)
                factor = qint32(factor + dy);
            // Saving makes the next move's dy relative to this one.
            Save_Factors();
        } else if (qint64(map_.Factor[0]) + dy <= Factor_Axis && fmin + dy >= 0) {
            const int fixed = knik_ != 0 ? knik_ : Last;
            Rescale(0, f, fixed, 0, fixed - 1);
            Save_Factors();
        }
    } else if (k == Last) {
        // Every step of an end point's drag starts again from the factors
        // at its beginning.
        const int fixed = knik_ != 0 ? knik_ : 0;
        Rescale(Last, f, fixed, fixed + 1, Last);
    } else {
        // A middle point stays strictly between its neighbours' petrol times; a move beyond them,
        // or out of the factor range, changes nothing.
        const qint64 left = qint64(map_.Petrol_Time[size_t(k - 1)]) + 1;
        const qint64 right = qint64(map_.Petrol_Time[size_t(k + 1)]) - 1;
        if (t >= left && t <= right && Factor_In_Range(f)) {
            map_.Petrol_Time[size_t(k)] = t;
            map_.Factor[size_t(k)] = f;
            Save_Factors();
        }
    }
    // Recording the result keeps Follow_Map from taking this edit for an outside one.
    seen_petrol_ = map_.Petrol_Time;
    seen_factor_ = map_.Factor;
    // The gesture is named after the first point whose move changed the map.
    if (gesture_point_ < 0 && (map_.Petrol_Time != petrol_was || map_.Factor != factor_was))
        gesture_point_ = k;
}

void Calibration_Editor::Rescale(int moving, qint32 a, int fixed, int from, int to)
{
    // Works from a copy, so every point scales from the same unchanged factors.
    const Point_Values factor = map_.Factor;
    const double fp = factor[size_t(fixed)];
    const double fm = factor[size_t(moving)];
    // An end point that stays where it is moves nothing else either.
    if (a == factor[size_t(moving)])
        return;
    for (int k = std::max(from, 0); k <= std::min(to, Last); ++k) {
        double value;
        if (fp != fm) {
            // Scales each point's distance from fp by (fp - a)/(fp - fm): with fp = 1000, fm =
            // 2000 and a = 3000, a point at 1500 goes to 2000 and the moving point goes to 3000.
            const double v = std::round((fp - factor[size_t(k)]) * (fp - a) / (fp - fm));
            value = fp - v;
        } else {
            // A flat segment cannot be scaled, so it is tilted instead, each point rising by (a -
            // fm) times its petrol time over Petrol_Axis.
            value = std::trunc((double(a) - fm) * map_.Petrol_Time[size_t(k)] / Petrol_Axis + fp);
        }
        // A point whose new factor falls out of range keeps its old one.
        if (Factor_In_Range(value))
            map_.Factor[size_t(k)] = qint32(value);
    }
}

void Calibration_Editor::Resolve_Knik()
{
    // Only points 1..Last-1 can be the break point, so knik_ 0 means none.
    bool removed = false;
    if (selected_ >= 1 && selected_ <= Last - 1) {
        if (selected_ == knik_) {
            removed = dragging_;
        } else if (knik_select_ && !dragging_) {
            knik_ = selected_;
        }
    }
    // Any outcome other than a removal arms break-point handling for later presses.
    if (removed) {
        knik_armed_ = false;
        knik_ = 0;
    } else {
        knik_armed_ = true;
    }
    // Each resolution ends the selection and both the P and O modes.
    selected_ = -1;
    dragging_ = false;
    knik_select_ = false;
    knik_pending_ = false;
    keyboard_selection_ = false;
    Save_Factors();
    Q_EMIT Redraw_Needed();
}

// ---------------------------------------------------------------- display

void Calibration_Editor::Hit_Test(qint32 t, qint32 f)
{
    selected_ = -1;
    // The first point within tolerance wins, so overlapping points go to the lowest index.
    for (int k = 0; k < Points; ++k) {
        if (std::llabs(qint64(t) - map_.Petrol_Time[size_t(k)]) <= Hit_Petrol
            && std::llabs(qint64(f) - map_.Factor[size_t(k)]) <= Hit_Factor) {
            Show_Point(k);
            return;
        }
    }
    // A redraw is needed only to reset a cursor shape that an earlier hit changed.
    const bool redraw = display_.Cursor_Shape != Editor_Display::Cursor::Default;
    Editor_Display d = display_;
    d.Point_Hit = false;
    d.Point_Selected_Colour = false;
    d.Cursor_Shape = Editor_Display::Cursor::Default;
    d.Hint.clear();
    Set_Display(d);
    if (redraw)
        Q_EMIT Redraw_Needed();
}

void Calibration_Editor::Show_Point(int k)
{
    selected_ = k;
    // Move_To snaps from this anchor, the point's current position.
    anchor_petrol_ = map_.Petrol_Time[size_t(k)];
    anchor_factor_ = map_.Factor[size_t(k)];
    Editor_Display d = display_;
    d.Point_Number = k;
    d.Point_Hit = true;
    d.Point_Selected_Colour = true;
    d.Point_Factor = map_.Factor[size_t(k)];
    d.Point_Petrol = map_.Petrol_Time[size_t(k)];
    d.Cursor_Shape = k == 0      ? Editor_Display::Cursor::Vertical_Resize
                     : k == Last ? Editor_Display::Cursor::Vertical_Split
                                 : Editor_Display::Cursor::Move_All;
    d.Hint = Point_Hint(k);
    Set_Display(d);
    Q_EMIT Redraw_Needed();
}

void Calibration_Editor::Show_Cursor(qint32 t, qint32 f)
{
    Editor_Display d = display_;
    d.Cursor_Shown = true;
    d.Cursor_Petrol = t;
    d.Cursor_Factor = f;
    Set_Display(d);
}

void Calibration_Editor::Set_Display(const Editor_Display& display)
{
    // Emits only on a real change, so hovering over the same spot sends nothing.
    if (display == display_)
        return;
    display_ = display;
    Q_EMIT Display_Changed();
}

// ---------------------------------------------------------------- map and gestures

void Calibration_Editor::Save_Factors() { saved_factors_ = map_.Factor; }

void Calibration_Editor::Follow_Map()
{
    if (map_.Petrol_Time == seen_petrol_ && map_.Factor == seen_factor_)
        return;
    // Someone else changed the map (a load, an undo): start again from it,
    // and leave that change out of the gesture's edit.
    seen_petrol_ = map_.Petrol_Time;
    seen_factor_ = map_.Factor;
    saved_factors_ = map_.Factor;
    if (selected_ >= 0) {
        anchor_petrol_ = map_.Petrol_Time[size_t(selected_)];
        anchor_factor_ = map_.Factor[size_t(selected_)];
    }
    // The gesture's baseline moves as well, and its named point is forgotten.
    before_petrol_ = map_.Petrol_Time;
    before_factor_ = map_.Factor;
    gesture_point_ = -1;
}

void Calibration_Editor::Begin_Gesture(Gesture kind)
{
    gesture_ = kind;
    before_petrol_ = map_.Petrol_Time;
    before_factor_ = map_.Factor;
    gesture_point_ = -1;
}

void Calibration_Editor::Flush_Gesture()
{
    if (gesture_ == Gesture::None)
        return;
    // A gesture that leaves the map as it found it reports nothing.
    if (map_.Petrol_Time != before_petrol_ || map_.Factor != before_factor_) {
        const Point_Values petrol = before_petrol_;
        const Point_Values factor = before_factor_;
        const int point = gesture_point_;
        // The baseline moves to the present state, so a later flush in the same gesture reports
        // only what follows.
        before_petrol_ = map_.Petrol_Time;
        before_factor_ = map_.Factor;
        gesture_point_ = -1;
        Q_EMIT Edit_Finished(QStringLiteral("Move point %1").arg(point), petrol, factor);
    }
}

void Calibration_Editor::End_Gesture()
{
    Flush_Gesture();
    gesture_ = Gesture::None;
}

// ---------------------------------------------------------------- scene

Graph_Scene Make_Graph_Scene(const Calibration_Map& map, const Calibration_Editor& editor, qint32 petrol_mean,
                             int factor_raw, bool on_gas)
{
    using E = Calibration_Editor;
    Graph_Scene scene;
    // Markers are in plot coordinates, not offset by Plot_Left or Plot_Top.
    for (int k = 0; k < Points; ++k)
        scene.Markers[size_t(k)] = QPoint(E::X_Of(map.Petrol_Time[size_t(k)]), E::Y_Of(map.Factor[size_t(k)]));
    scene.Curve = QPolygon(Points);
    for (int k = 0; k < Points; ++k)
        scene.Curve.setPoint(k, scene.Markers[size_t(k)]);

    const int k = editor.Selected();
    if (k >= 0 && k <= Last) {
        scene.Selected = k;
        scene.Has_Selection_Rect = true;
        if (k > 0 && k < Last) {
            // The middle point's free range, over the whole height.
            const int x1 = scene.Markers[size_t(k - 1)].x();
            const int x2 = scene.Markers[size_t(k + 1)].x();
            scene.Selection_Rect = QRect(QPoint(std::min(x1, x2), 0), QPoint(std::max(x1, x2), E::Plot_Height));
        } else {
            // The whole curve, between its highest and lowest point.
            const int x1 = scene.Markers[0].x();
            const int x2 = scene.Markers[size_t(Last)].x();
            int top = scene.Markers[0].y();
            int bottom = top;
            for (const QPoint& p : scene.Markers) {
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
            scene.Selection_Rect = QRect(QPoint(std::min(x1, x2), top), QPoint(std::max(x1, x2), bottom));
        }
    }
    if (editor.Knik() >= 1 && editor.Knik() <= Last - 1)
        scene.Break_Point = editor.Knik();

    // factor_raw is scaled by 10000/128 in integer arithmetic (128 gives 10000, 64 gives 5000);
    // off gas, the point sits on the factor-0 line.
    const int live_y = on_gas ? E::Y_Of(Trunc_32(double(qint64(factor_raw) * 10000 / 128))) : E::Plot_Height;
    scene.Live_Point = QPoint(E::X_Of(petrol_mean), live_y);

    // Grid lines every 1000 petrol units and every 2000 factor units, leaving out 0 and the axis
    // end.
    for (qint32 t = 1000; t < E::Petrol_Axis; t += 1000)
        scene.Grid_X.push_back(E::X_Of(t));
    for (qint32 f = 2000; f < E::Factor_Axis; f += 2000)
        scene.Grid_Y.push_back(E::Y_Of(f));
    return scene;
}
