#pragma once

// A car's configuration file as the program saves it: the defaults of an
// ECU of firmware 4.19 with a client's car and owner data, one map point
// and one correction cell moved off their defaults.

#include "calibration/Quorel_Calibration_Map.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Config_Texts.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_Save.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace {

const Model_Names Fixture_Models = {"KYT-4", "KYT-6", "KYT-8"};

struct Car_Fixture
{
    Configuration_Class Config;
    Calibration_Map Map;

    Car_Fixture()
    {
        Start_Up_Config(Config, Fixture_Models, {});
        Config.Program_Version = QStringLiteral("4.19");
        Config.Set_Program_Name(QStringLiteral("QGstreamLG4"), Fixture_Models);
        Config.Program_Date = QStringLiteral("12.03.2013");
        Config.Work_Gas = 7530;     // 125.50 h
        Config.Work_Petrol = 90;    // 1.50 h
        Config.Car_Model = QStringLiteral("Skoda Octavia 1.6 MPI");
        Config.Car_Engine = QStringLiteral("75 kW");
        Config.Date_Mounting = QStringLiteral("02.04.2024");
        Config.User_Name = QStringLiteral("Jana Novak");
        Config.User_Phone = QStringLiteral("+420 601 234 567");
        Config.User_Address = QStringLiteral("Hlavni 12, Brno");
        Config.Car_Comments = Comments_Stored(QStringLiteral("Reducer behind the battery.\nFilter changed."));
        Config.PG_RPM = 1300;
        // A distinctive map point: 9.37 ms at 1.42.
        Map.Petrol_Time[4] = 9370;
        Map.Factor[4] = 14200;
    }

    // Writes the file as a save does: record, grids and map. cells: grid
    // keys with the values they hold instead of the default tables'.
    void Save(const QString& path, const std::vector<CFG_Grid_Cell>& cells = {}) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        Factor_Grids grids;
        CFG_Save_Options options;
        for (auto& [key, value] : grids.File_Keys())
            options.Grids.push_back({key, key == QLatin1String("Cor_Factor_3_2") ? QStringLiteral("1.77") : value});
        for (const CFG_Grid_Cell& cell : cells)
            for (CFG_Grid_Cell& held : options.Grids)
                if (held.Key == cell.Key)
                    held.Value = cell.Value;
        const CFG_Save_Result saved = Write_Fresh_CFG_File(path, Config, Map, QStringLiteral("05.04.2024"), options);
        ASSERT_TRUE(saved.Ok) << saved.Error.toStdString();
    }
};

} // namespace
