// TForm_QuorelGAS, TabSheet_Calibration: the Calibration tab.

#pragma once

#include "core/Quorel_Owner.h"
#include "widgets/Quorel_Page.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Texts_Listener;
struct Editor_Display;
struct Live_Data_Record;

// The Calibration tab: the map's graph, the point and cursor boxes, the
// map's buttons, and the live values beside the graph.
//
// Keys: R, T, S, L and D are the map's commands (the program wires them);
// the arrows, Esc, the digits 0..8 and P and O are the calibration points'
// keys, which the graph editor owns.
class Calibration_Page : public QWidget, public Quorel_Page
{
    Q_OBJECT
public:
    static constexpr int Designed_Width = 768, Designed_Height = 420;
    // Where the graph sits on the page, at its design size.
    static constexpr QRect Graph_Rect{4, 4, 542, 360};
    // Where the lambda strip chart goes (the live monitor makes it).
    static constexpr QRect Lambda_Chart_Rect{552, 322, 212, 42};

    Calibration_Page(QWidget* tab, const Live_Data_Record& live_data);
    ~Calibration_Page() override;

    // The page's copy of the pump panel, which the dashboard paints.
    QLabel* Pump_Panel() const { return Panel_CLB_Pump_Status; }

    Page_Commands Commands;

    struct Point_Keys
    {
        Owner_Slot<void(int dx, int dy)> Move_Point;   // arrows
        Owner_Slot<void()> Move_Ended;                  // an arrow let go
        Owner_Slot<void()> Release_Point;               // Esc
        Owner_Slot<void(int point)> Select_Point;       // 0 .. 8, on every tab
        Owner_Slot<void(bool held)> Point_Mode_P;       // P pressed and released
        Owner_Slot<void()> Point_Mode_O;
    };
    Point_Keys Points;

    // Indicator window n opens on a double click of a value or its caption.
    Owner_Slot<void(int window)> Open_Indicator;
    // Whether the lambda sensor is on; unowned, off.
    Owner_Slot<bool()> Lambda_On;
    // The connected ECU's name, for the R and T hints.
    Owner_Slot<QString()> ECU_Name;

    bool Page_Key(const Hot_Key& key) override;
    void Key_Released(const Hot_Key& key) override;
    QStringList ECU_Controls() const override;
    void Show_Live() override;

    void Page_Shown() override { Q_EMIT Shown(); }

    void Apply_Texts();
    // The point and cursor boxes as the graph editor says.
    void Show_Editor_Display(const Editor_Display& display);
    // Places the graph widget on the page.
    void Set_Graph(QWidget* graph);
    QWidget* Graph() const { return graph_; }

    // The point and cursor boxes under the graph.
    QLabel* Point_Number() const { return Label_CLB_Point_Num; }
    QLineEdit* Point_Factor() const { return Edit_CLB_Factor; }
    QLineEdit* Point_Petrol() const { return Edit_CLB_Petrol; }
    QLineEdit* Cursor_Factor() const { return Edit_y_pos; }
    QLineEdit* Cursor_Petrol() const { return Edit_x_pos; }
    QCheckBox* Grid_Box() const { return CheckBox_CLB_Grid; }
    QPushButton* Undo_Button() const { return Button_CLB_Undo; }
    QPushButton* Redo_Button() const { return Button_CLB_Redo; }

Q_SIGNALS:
    // The values were written; the graph's live point follows.
    void Live_Shown();
    // The grid box was switched by the user.
    void Grid_Switched(bool on);
    void Shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Set_Value(QLabel* panel, const QString& text);
    static void Set_Box(QLineEdit* box, const QString& text, const QColor& background);

    const Live_Data_Record& live_data_;
    QWidget* graph_ = nullptr;
    QLabel* Label_CLB_Point_Num = nullptr;
    QLabel* Label_CLB_GasFAC_Point = nullptr;
    QLineEdit* Edit_CLB_Factor = nullptr;
    QLabel* Label_CLB_Petrol_Point = nullptr;
    QLineEdit* Edit_CLB_Petrol = nullptr;
    QLineEdit* Edit_x_pos = nullptr;
    QLineEdit* Edit_y_pos = nullptr;
    QCheckBox* CheckBox_CLB_Grid = nullptr;
    QLabel* Label_CLB_Grid = nullptr;
    QPushButton* Button_CLB_Receiv = nullptr;
    QPushButton* Button_CLB_Transmitt = nullptr;
    QPushButton* Button_CLB_Save = nullptr;
    QPushButton* Button_CLB_Load = nullptr;
    QPushButton* Button_CLB_Default = nullptr;
    QPushButton* Button_CLB_Undo = nullptr;
    QPushButton* Button_CLB_Redo = nullptr;
    QLabel* Label_CLB_RPM = nullptr;
    QLabel* Panel_CLB_RPM = nullptr;
    QLabel* Label_CLB_Petrol = nullptr;
    QLabel* Panel_CLB_Petrol = nullptr;
    QLabel* Label_CLB_Gas = nullptr;
    QLabel* Panel_CLB_Gas = nullptr;
    QLabel* Label_CLB_Factor = nullptr;
    QLabel* Panel_CLB_Factor = nullptr;
    QLabel* Label_CLB_Pressure = nullptr;
    QLabel* Panel_CLB_Pressure = nullptr;
    QLabel* Label_CLB_Power = nullptr;
    QLabel* Panel_CLB_Power = nullptr;
    QLabel* Label_CLB_Lambda = nullptr;
    QLabel* Panel_CLB_Lambda = nullptr;
    QLabel* Label_CLB_Pump_Status = nullptr;
    QLabel* Panel_CLB_Pump_Status = nullptr;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
