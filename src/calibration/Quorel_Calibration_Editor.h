#pragma once

#include "calibration/Quorel_Calibration_Map.h"

#include <QObject>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class Quorel_Clock;
class Quorel_Timer;

// What the Calibration tab shows beside the graph: the point label, the
// point's factor and petrol edits, the cursor position edits, the mouse
// cursor over the graph and its hint.
struct Editor_Display
{
    enum class Cursor { Default, Vertical_Resize, Vertical_Split, Move_All };

    int Point_Number = -1;               // Label_CLB_Point_Num; -1: nothing shown yet
    bool Point_Hit = false;              // Edit_CLB_Factor / Edit_CLB_Petrol on their colours, else white
    bool Point_Selected_Colour = false;  // the number in blue, else black
    qint32 Point_Factor = 0;             // 1/10000
    qint32 Point_Petrol = 0;             // µs
    bool Cursor_Shown = false;           // Edit_x_pos / Edit_y_pos hold a position
    qint32 Cursor_Petrol = 0;            // µs
    qint32 Cursor_Factor = 0;            // 1/10000
    Cursor Cursor_Shape = Cursor::Default;
    QString Hint;                        // Image_CLB's hint, empty for none

    bool operator==(const Editor_Display&) const = default;
};

// The graph editor of the calibration map without its widget: the widget
// forwards mouse and key events (positions in design-size image pixels) and
// paints the map, Make_Graph_Scene() and Display().
//
// A middle point moves between its neighbours; the end points move only up
// and down and drag part of the curve with them, about the break point
// ("knik") when there is one.
class Calibration_Editor : public QObject
{
    Q_OBJECT
public:
    using Point_Values = std::array<qint32, Calibration_Map::Point_Count>;

    // Design size of Image_CLB and the plot area inside it.
    static constexpr int Image_Width = 542;
    static constexpr int Image_Height = 360;
    static constexpr int Plot_Left = 30;
    static constexpr int Plot_Top = 20;
    static constexpr int Plot_Width = Image_Width - 60;
    static constexpr int Plot_Height = Image_Height - 40;
    static constexpr qint32 Petrol_Axis = 25000;   // µs at the right edge
    static constexpr qint32 Factor_Axis = 20000;   // 2.00 at the top
    // A point is hit within four pixels each way: 207 µs and 250.
    static constexpr qint32 Hit_Petrol = 4 * Petrol_Axis / Plot_Width;
    static constexpr qint32 Hit_Factor = 4 * Factor_Axis / Plot_Height;
    static constexpr qint32 Petrol_Step = 50;      // µs
    static constexpr qint32 Factor_Step = 100;     // 0.01
    static constexpr int Knik_Quick_Click_Ms = 200;

    // Plot pixels (origin at the plot's top left) and map values.
    static int X_Of(qint32 petrol);
    static qint32 T_Of(int x);
    static int Y_Of(qint32 factor);
    static qint32 F_Of(int y);
    // A position on the displayed (stretched) image back to the design size.
    static QPoint Scale_Back(QPoint displayed_pos, QSize displayed_size);

    // Texts of the edits: the point's factor (1.35) and petrol time in ms
    // (12.35) with two decimals; the cursor position with at most four
    // significant digits and two decimals (1.00 shows as 1).
    static QString Factor_Text(qint32 factor);
    static QString Petrol_Text(qint32 petrol_us);
    static QString Cursor_Factor_Text(qint32 factor);
    static QString Cursor_Petrol_Text(qint32 petrol_us);
    static QString Point_Hint(int point);

    // Sets the map's Clear_Selection (a received map drops the selection).
    Calibration_Editor(Calibration_Map& map, Quorel_Clock& clock, QObject* parent = nullptr);
    ~Calibration_Editor() override;

    // Mouse on the image, positions in design-size image pixels.
    void Mouse_Down(Qt::MouseButton button);
    void Mouse_Move(QPoint pos);
    void Mouse_Up(QPoint pos);

    // Keys.
    void Select_By_Number(int n);   // 0 .. 8
    void Key_P();                   // pressed: the next number or right click names the break point
    void Key_P_Released();          // a break point not named yet is no longer asked for
    void Key_O();                   // the next number naming the break point removes it
    void Escape();
    void Arrow(int dx, int dy);     // dx -1/+1 Left/Right, dy +1/-1 Up/Down
    void Arrow_Released();
    void Clear_Selection();

    int Selected() const { return selected_; }
    int Knik() const { return knik_; }
    bool Keyboard_Selection() const { return keyboard_selection_; }
    bool Dragging() const { return dragging_; }
    bool Knik_Select() const { return knik_select_; }
    bool Knik_Armed() const { return knik_armed_; }
    bool Knik_Pending() const { return knik_pending_; }
    const Editor_Display& Display() const { return display_; }
    const Quorel_Timer& Timer_KnikPoint() const { return *timer_knik_point_; }

Q_SIGNALS:
    void Redraw_Needed();
    void Display_Changed();
    // Every mouse button release.
    void Released_For_Transmit();
    // Once per mouse drag (press to release) or keyboard move (first arrow
    // to its release) that changed the map; the map holds the result.
    void Edit_Finished(const QString& what, const Calibration_Editor::Point_Values& petrol_before,
                       const Calibration_Editor::Point_Values& factor_before);
    // The number keys move the keyboard focus to Edit_x_pos; releasing the
    // point by its number gives it back to the tab.
    void Focus_Position_Edit();
    void Focus_Tab();
    // A map was received from the ECU (after the selection was cleared).
    void Map_Received();

private:
    enum class Gesture { None, Mouse, Keyboard };

    void Move_To(qint64 t, qint64 f, bool held);
    void Step(qint32 t, qint32 f);
    void Rescale(int moving, qint32 a, int fixed, int from, int to);
    void Resolve_Knik();
    void Hit_Test(qint32 t, qint32 f);
    void Show_Point(int k);
    void Show_Cursor(qint32 t, qint32 f);
    void Save_Factors();
    void Follow_Map();
    void Begin_Gesture(Gesture kind);
    void Flush_Gesture();
    void End_Gesture();
    void Set_Display(const Editor_Display& display);

    Calibration_Map& map_;
    Quorel_Timer* timer_knik_point_;

    int selected_ = -1;
    int knik_ = 0;
    qint32 anchor_petrol_ = 0;
    qint32 anchor_factor_ = 0;
    Point_Values saved_factors_{};
    bool dragging_ = false;
    bool knik_select_ = false;
    bool knik_armed_ = false;
    bool keyboard_selection_ = false;
    bool knik_pending_ = false;
    bool mouse_held_ = false;
    std::optional<QPoint> last_mouse_;

    // The map as the editor last left it: anything else means someone else
    // changed it (a load, an undo) and the editor starts again from there.
    Point_Values seen_petrol_{};
    Point_Values seen_factor_{};

    Gesture gesture_ = Gesture::None;
    int gesture_point_ = -1;
    Point_Values before_petrol_{};
    Point_Values before_factor_{};

    Editor_Display display_;
};

// The plot as the widget paints it, in plot pixels (origin at the plot's
// top left, Plot_Width x Plot_Height). Nothing is clipped: the painter
// clips to the plot area.
struct Graph_Scene
{
    std::array<QPoint, Calibration_Map::Point_Count> Markers{};   // point 0 first
    QPolygon Curve;                     // the segments, point 0 through point 8
    int Selected = -1;                  // gets a blue dot
    bool Has_Selection_Rect = false;
    QRect Selection_Rect;               // corners (left, top) and (right(), bottom())
    int Break_Point = 0;                // 1..7, gets a black dot; 0 for none
    QPoint Live_Point;
    std::vector<int> Grid_X;            // every 1000 µs, from 1000 below 25000
    std::vector<int> Grid_Y;            // every 0.20, from 0.20 below 2.00
};

// petrol_mean in µs; factor_raw in 1/128, used when on gas, else the live
// point sits on the bottom edge.
Graph_Scene Make_Graph_Scene(const Calibration_Map& map, const Calibration_Editor& editor, qint32 petrol_mean,
                             int factor_raw, bool on_gas);
