#pragma once

#include "core/Quorel_Owner.h"
#include "widgets/Quorel_Page.h"

#include <QObject>

class QWidget;

// The Calibration tab's keys: R, T, S, L and D are the map's commands (the
// program wires them to Calibration_Actions); the arrows, Esc, the digits
// 0..8 and P and O are the calibration points' keys, which the graph editor
// owns.
class Calibration_Page : public QObject, public Quorel_Page
{
public:
    explicit Calibration_Page(QWidget* tab);

    Page_Commands Commands;

    struct Point_Keys
    {
        Owner_Slot<void(int dx, int dy)> Move_Point;   // arrows
        Owner_Slot<void()> Release_Point;               // Esc
        Owner_Slot<void(int point)> Select_Point;       // 0 .. 8, on every tab
        Owner_Slot<void(bool held)> Point_Mode_P;       // P pressed and released
        Owner_Slot<void()> Point_Mode_O;
    };
    Point_Keys Points;

    bool Page_Key(const Hot_Key& key) override;
    bool Window_Key(const Hot_Key& key) override;
    void Key_Released(const Hot_Key& key) override;
    QStringList ECU_Controls() const override;
};
