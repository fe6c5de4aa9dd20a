#include "calibration/Quorel_Calibration_Form.h"

#include <QWidget>

Calibration_Page::Calibration_Page(QWidget* tab) : QObject(tab) {}

bool Calibration_Page::Page_Key(const Hot_Key& key)
{
    if (Commands.Run_Key(key.Key))
        return true;
    switch (key.Key) {
    case Qt::Key_Up: Points.Move_Point.Run(0, 1); return true;
    case Qt::Key_Down: Points.Move_Point.Run(0, -1); return true;
    case Qt::Key_Left: Points.Move_Point.Run(-1, 0); return true;
    case Qt::Key_Right: Points.Move_Point.Run(1, 0); return true;
    case Qt::Key_Escape: Points.Release_Point.Run(); return true;
    default: return false;
    }
}

bool Calibration_Page::Window_Key(const Hot_Key& key)
{
    if (key.Key >= Qt::Key_0 && key.Key <= Qt::Key_8) {
        Points.Select_Point.Run(key.Key - Qt::Key_0);
        return true;
    }
    if (key.Key == Qt::Key_P) {
        Points.Point_Mode_P.Run(true);
        return true;
    }
    if (key.Key == Qt::Key_O) {
        Points.Point_Mode_O.Run();
        return true;
    }
    return false;
}

void Calibration_Page::Key_Released(const Hot_Key& key)
{
    if (key.Key == Qt::Key_P)
        Points.Point_Mode_P.Run(false);
}

QStringList Calibration_Page::ECU_Controls() const
{
    return {QStringLiteral("Button_CLB_Receiv"), QStringLiteral("Button_CLB_Transmitt")};
}
