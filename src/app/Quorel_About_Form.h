#pragma once

#include "widgets/Quorel_Page.h"

#include <QObject>

#include <memory>

class QPushButton;
class QWidget;
class TForm_QuorelGAS;
class Texts_Listener;

// The About tab: the hot keys and the calibration points' keys as captions,
// the program's version and date, the installation diagram, the firmware
// loader and the help.
class About_Page : public QObject, public Quorel_Page
{
public:
    About_Page(QWidget* tab, TForm_QuorelGAS& window);
    ~About_Page() override;

    void Apply_Texts();

private:
    QWidget* tab_;
    QPushButton* Button_About_Diagram = nullptr;
    QPushButton* Button_HEX_Loader = nullptr;
    QPushButton* Button_About_Help = nullptr;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
