#pragma once

#include "calibration/Quorel_Calibration_Map.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_Configuration.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A car's configuration file read for its report, later and without the
// ECU: as the Load button reads it into a program just started, and checked
// more strictly. A report documents an installation, so a value the program
// would not take as it stands (a number that is none, a flag that is
// neither True nor False, a type that is no entry of its list, a cell
// beyond its grid's range) makes the file unfit, and so do a file larger
// than a configuration file gets and lines no configuration file holds.

// Longest line of a configuration file: the comments, some hundred words.
inline constexpr int Report_Line_Max = 16384;
// Problems named in the message; the rest are counted.
inline constexpr int Report_Problems_Named = 5;

struct Report_File
{
    // Why the file cannot be reported, empty when it can.
    QString Error;
    Configuration_Class Config;
    Calibration_Map Map;
    std::unique_ptr<Factor_Grids> Grids = std::make_unique<Factor_Grids>();
    // False when the grids' keys give another size than the default
    // geometry: the file keeps no axes, so the headings are unknown.
    bool Grid_Axes_Known = true;
};

// charset: the code page of a file that is not UTF-8 (the selected
// language's in the program).
Report_File Read_Report_File(const QString& path, const Model_Names& model_names, int charset);
