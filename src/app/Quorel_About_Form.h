// TForm_QuorelGAS, TabSheet_About: the About tab.

#pragma once

#include "widgets/Quorel_Page.h"

#include <QObject>

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class Configuration_Class;
class Settings_Class;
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
    // Layout_About_Boxes: the technical-support and firm boxes from the
    // branding of the settings.
    void Layout_About_Boxes();
    // About_Box_Texts: the two boxes' texts in the selected language.
    void About_Box_Texts();
    // "I" diagram: the window's diagram file dialog takes its caption.
    QPushButton* Diagram_Button() const { return Button_About_Diagram; }

private:
    void Show_Work(const Configuration_Class& config);
    void Work_Texts();

    QWidget* tab_;
    QGroupBox* GroupBox_About_Program = nullptr;
    QGroupBox* GroupBox_About_Work = nullptr;
    QLabel* Label_About_Work_Gas = nullptr;
    QLabel* Label_About_Work_Petrol = nullptr;
    int work_gas_ = 0;
    int work_petrol_ = 0;
    QPushButton* Button_About_Diagram = nullptr;
    QPushButton* Button_HEX_Loader = nullptr;
    QPushButton* Button_About_Help = nullptr;
    const Settings_Class& settings_;
    QGroupBox* GroupBox_About_Technic = nullptr;
    QLabel* Label_About_Technic = nullptr;
    QGroupBox* GroupBox_About_QuorelAddress = nullptr;
    QLabel* Label_About_Text = nullptr;
    QLabel* Firm_Lines[4] = {};   // address, phone, e-mail, site
    std::unique_ptr<Texts_Listener> texts_listener_;
};
