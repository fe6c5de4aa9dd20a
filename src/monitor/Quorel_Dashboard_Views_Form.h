#pragma once

#include <QObject>
#include <QPointer>

class Configuration_Tab_Form;
class Live_Monitor;
class QWidget;

// The dashboard's displays outside the General page: on the Configuration
// page the level section with its picture, the switch-panel mimic, the
// level mode and the RPM threshold mark; and the copies of the pump panel
// that other pages carry (found by name in the window).
class Dashboard_Views : public QObject
{
public:
    Dashboard_Views(Live_Monitor& monitor, Configuration_Tab_Form& configuration, QWidget* configuration_tab);

private:
    void Show_Pump_Copies();
    void Show_Leds();
    void Show_Level();

    Live_Monitor& monitor_;
    QPointer<QWidget> tab_;
};
