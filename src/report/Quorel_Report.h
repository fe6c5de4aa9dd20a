#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Calibration_Map;
class Configuration_Class;
class Factor_Grids;
class QPagedPaintDevice;
struct CFG_Control;

// The installation report of one car: the workshop, car and owner, dates,
// the ECU with its counters, the configuration grouped as the Configuration
// tab shows it, the calibration map drawn as the Calibration tab draws it,
// the correction grids, service time, password state and a place for the
// signatures. Texts come from the selected language. One A4 layout, painted
// onto a PDF writer or a printer.

// What the report shows besides the record, the map and the grids.
struct Report_Facts
{
    QString Car_Num;               // the car's file name without ".cfg"
    QString Workshop_Name;         // the firm box's caption of the brand profile or the settings
    QStringList Workshop_Lines;    // its address, phone, e-mail and site that are set
    QString Program;               // the program and its version, in the footer
    QString Made;                  // the day the report was made, short date
    // The service time, the password and the emergency start counter are
    // read from the connected ECU; a configuration file keeps none of them.
    bool ECU_Known = false;
    bool Password_Set = false;
    int Gas_Accident_Cnt = 0;
    // The priming time's enabling rule follows the temperature sensor.
    bool Temperature_Sensor_Valid = true;
    // The dotted grid of the calibration graph ("CLB_View_Grid").
    bool Map_Grid = true;
    // False when only the sizes of the correction grids are known (a file
    // of another geometry): headings are then numbers.
    bool Grid_Axes_Known = true;
};

struct Report_Input
{
    const Configuration_Class& Config;
    const Calibration_Map& Map;
    const Factor_Grids& Grids;
    Report_Facts Facts;
};

// One line of a group: its caption and its value in parts (a check box and
// its value, two bounds ...), each greyed when the tab disables its control.
struct Report_Part
{
    QString Text;
    bool Enabled = true;
};
struct Report_Row
{
    QString Caption;
    std::vector<Report_Part> Parts;
    QString Unit;
    bool Indented = false;
    bool Wrapped = false;   // a free text that may take several lines
};
struct Report_Group
{
    QString Title;
    std::vector<Report_Row> Rows;
};

// The ten option groups of the Configuration tab as the report lists them,
// with the version-dependent captions, the level sensor's rows by its type
// and the priming times by temperature under the priming time.
std::vector<Report_Group> Report_Configuration(const Configuration_Class& config, const Report_Facts& facts);
// Car, owner, dates, ECU, service time and password.
std::vector<Report_Group> Report_Client(const Configuration_Class& config, const Report_Facts& facts);

// How the report treats a control of the Configuration tab's row table:
// the text key of its unit ("" for none), or nothing for a control it
// leaves out (buttons, live values).
struct Report_Unit
{
    bool Listed = false;   // the report knows the control
    bool Shown = false;    // it shows a value for it
    QString Unit_Key;      // a key of the language table, or a literal unit
};
Report_Unit Report_Unit_Of(const char* control_name);

// Paints the report onto a device whose page is A4 (or scaled to fit its
// page), from the top-left corner of the paper. Returns the number of
// pages, 0 when painting could not begin.
int Paint_Report(QPagedPaintDevice& device, const Report_Input& input);

// The report as PDF bytes; pages: their number.
QByteArray Report_PDF(const Report_Input& input, int* pages = nullptr);

// Writes the PDF whole into path and renames it into place, so a failure
// leaves nothing behind (and an older file as it was). The system's reason
// when it could not be written.
std::optional<QString> Write_Report_PDF(const QString& path, const Report_Input& input);
