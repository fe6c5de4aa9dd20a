/*
 * Writes the ECU's configuration, map and grids into an in-memory file with Write_CFG_Keys and
 * compares it with the car's file, keeping only keys both hold. A file that cannot be opened gives
 * an empty list.
 */
#include "files/Quorel_CFG_Diff_Report.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Configuration.h"
#include "settings/Quorel_Ini.h"

#include <QFile>

std::vector<CFG_Difference> ECU_File_Differences(const QString& file_path, const Configuration_Class& ecu,
                                                 const Calibration_Map& map, const std::vector<CFG_Grid_Cell>& grids,
                                                 int charset)
{
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Ini_File in_file;
    in_file.Ini_Load(file, charset);
    Ini_File in_ecu;
    CFG_Save_Options options;
    options.Grids = grids;
    // The grid cells go in through the save options, so they are written as a save writes them.
    Write_CFG_Keys(in_ecu, ecu, map, options);
    std::vector<CFG_Difference> differences;
    // Keys the file does not hold keep the ECU's value on a load: no difference.
    for (CFG_Difference& d : Compare_CFG(in_ecu, in_file))
        if (in_file.Ini_Find(d.Key) && in_ecu.Ini_Find(d.Key))
            differences.push_back(std::move(d));
    return differences;
}
