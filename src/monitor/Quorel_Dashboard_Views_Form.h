// TForm_QuorelGAS, TabSheet_Configuration: the dashboard's displays on the tab.

#pragma once

#include "widgets/Quorel_Led_Widget.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <vector>

class Configuration_Page;
class Live_Monitor;
class QLabel;
class QLineEdit;
class QWidget;

// The dashboard's displays outside the General page: on the Configuration
// page the level section with its picture, the switch-panel mimic, the
// level mode and the RPM threshold mark; and the copies of the pump panel
// that other pages carry.
class Dashboard_Views : public QObject
{
public:
    Dashboard_Views(Live_Monitor& monitor, Configuration_Page& configuration, QWidget* configuration_tab);

    // Another page's copy of the pump panel.
    void Add_Pump_Copy(QLabel* copy);

private:
    void Show_Pump_Copies();
    void Show_Leds();
    void Show_Level();

    Live_Monitor& monitor_;
    QPointer<QWidget> tab_;
    std::vector<QPointer<QLabel>> pump_copies_;
    std::array<Led_Widget*, Led_Names.size()> leds_{};
    QLineEdit* level_current_ = nullptr;
    QLineEdit* level0_ = nullptr;
    QLabel* level_picture_ = nullptr;
};
