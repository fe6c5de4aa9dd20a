// Configuration files: a file read into the record, the calibration map and
// the correction grids, written back over its own entries, and the two
// compared as the comparison command does.
#include "Fuzz_Input.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_Config_Codec.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_Diff.h"
#include "files/Quorel_CFG_Load.h"
#include "files/Quorel_CFG_Save.h"
#include "settings/Quorel_Ini.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_Input input(data, size);
    const std::uint8_t mode = input.Byte();
    QByteArray bytes = input.Rest();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    const Model_Names models{QStringLiteral("KYT-4"), QStringLiteral("KYT-6"), QStringLiteral("KYT-8")};
    Configuration_Class config;
    Calibration_Map map;
    Factor_Grids grids;
    CFG_Load_Result result;
    FUZZ_CHECK(result.File.Ini_Load(buffer));
    result.Found = true;
    const CFG_Load_Scope scope = CFG_Load_Scope_For(mode & 1, CFG_Load_Tab(mode >> 1 & 1));
    Read_CFG_Keys(result.File, config, map, scope, mode & 4, models, result);
    if (result.Grids_In_Scope)
        (void)grids.Read_File_Keys([&](const QString& key) { return result.File.Ini_Read_Text(key); });

    // Writing what was loaded to the ECU: every parameter, the map, the grids.
    Encode_Inputs inputs;
    inputs.RPM_Measuring = mode & 0x80;
    for (const quint8 code : Parameter_List(config.Version_Number))
        (void)Encode_Code(code, config, inputs);
    for (quint8 code = 'A'; code <= 'u'; ++code)
        (void)Companion_List(code, config);
    Calibration_Map::Map_Frame frame{};
    map.Encode_Map(frame);
    (void)grids.Encode_Factors();

    // Saving over the file's own entries keeps every entry it had.
    Ini_File saved = result.File;
    CFG_Save_Options options;
    options.Error_Word = mode >> 3;
    for (const auto& [key, value] : grids.File_Keys())
        options.Grids.push_back({key, value});
    Write_CFG_Keys(saved, config, map, options);
    FUZZ_CHECK(saved.Entries().size() >= result.File.Entries().size());
    (void)Compare_CFG(result.File, saved);

    // What was saved loads again into the same record.
    QByteArray text = saved.Serialise();
    QBuffer again(&text);
    again.open(QIODevice::ReadOnly);
    Ini_File reread;
    FUZZ_CHECK(reread.Ini_Load(again));
    Configuration_Class second = config;
    Calibration_Map second_map;
    CFG_Load_Result second_result;
    Read_CFG_Keys(reread, second, second_map, CFG_Load_Scope::Everything, true, models, second_result);
    return 0;
}
