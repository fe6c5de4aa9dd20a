// What the report says of the car and its client: car, owner, dates, the ECU, service time and password.

#include "report/Quorel_Report_Parts.h"

#include "config/Quorel_Config_Texts.h"
#include "config/Quorel_Configuration.h"

#include <QLocale>

using namespace Report_Parts;

namespace {

// Builds a row of one always-enabled part whose caption comes from the language table, with the
// fallback text when the key is missing. It wraps by default so that free texts such as an address
// may take several lines. An empty value still gives a row, with an empty part.
Report_Row Text_Row(const char* key, const char* fallback, const QString& value, bool wrapped = true)
{
    Report_Row row;
    row.Caption = T(key, fallback);
    row.Parts.push_back({value, true});
    row.Wrapped = wrapped;
    return row;
}

// A single-line row: the same part as Text_Row, never wrapped, with the unit set beside it.
Report_Row Value_Row(const char* key, const char* fallback, const QString& value, const QString& unit)
{
    Report_Row row = Text_Row(key, fallback, value, false);
    row.Unit = unit;
    return row;
}

} // namespace

// Builds six groups in a fixed order: car, owner, dates, ECU, service time and password. The hour
// unit is looked up once and shared by every row that counts hours.
std::vector<Report_Group> Report_Client(const Configuration_Class& config, const Report_Facts& facts)
{
    std::vector<Report_Group> groups;
    const QString hours = T("Dim_Hour_Short", "h");

    Report_Group car{T("GroupBox_CFG_Car", "Car"), {}};
    car.Rows.push_back(Text_Row("Label_CFG_Car_Num", "Number", facts.Car_Num));
    car.Rows.push_back(Text_Row("Label_CFG_Car_Model", "Model", config.Car_Model));
    car.Rows.push_back(Text_Row("Label_CFG_Car_Engine", "Engine", config.Car_Engine));
    car.Rows.push_back(Text_Row("Label_CFG_Car_Injectors", "Injectors", config.Inject_Type));
    groups.push_back(std::move(car));

    Report_Group owner{T("GroupBox_CFG_Owner", "Owner"), {}};
    owner.Rows.push_back(Text_Row("Label_CFG_Owner_Name", "Name", config.User_Name));
    owner.Rows.push_back(Text_Row("Label_CFG_Owner_Phone", "Phone", config.User_Phone));
    owner.Rows.push_back(Text_Row("Label_CFG_Owner_Address", "Address", config.User_Address));
    groups.push_back(std::move(owner));

    Report_Group dates{T("GroupBox_CFG_Car_Date", "Dates"), {}};
    dates.Rows.push_back(Text_Row("Label_CFG_Car_Date_Mounting", "Installed", config.Date_Mounting));
    dates.Rows.push_back(Text_Row("Label_CFG_Car_Date_Save", "Saved", config.Date_Save));
    dates.Rows.push_back(Text_Row("Report_Made", "Report made", facts.Made));
    groups.push_back(std::move(dates));

    // Shown in place of every value that only a connected ECU can give: the counter, the service
    // time and the password state.
    const QString ecu_only = T("Report_ECU_Only", "not known: only the connected ECU holds it");
    Report_Group ecu{T("Report_ECU", "Gas ECU"), {}};
    ecu.Rows.push_back(Text_Row("Report_ECU_Model", "ECU model", config.Program_Name));
    ecu.Rows.push_back(Text_Row("Report_Firmware_Version", "Firmware version", config.Program_Version));
    ecu.Rows.push_back(Text_Row("Report_Firmware_Date", "Firmware date", config.Program_Date));
    // The hours on gas and on petrol come from the configuration record, so they are shown whether
    // or not the ECU is known.
    ecu.Rows.push_back(Value_Row("Label_About_Work_Gas", "Running on gas", Hours_Text(config.Work_Gas), hours));
    ecu.Rows.push_back(
        Value_Row("Label_About_Work_Petrol", "Running on petrol", Hours_Text(config.Work_Petrol), hours));
    // The emergency start counter is printed only when the facts say the ECU was read; otherwise
    // the not-known text appears.
    ecu.Rows.push_back(Text_Row("Label_CFG_PG_GAS_Accident_Cnt", "Emergency starts used",
                                facts.ECU_Known ? QString::number(facts.Gas_Accident_Cnt) : ecu_only));
    groups.push_back(std::move(ecu));

    Report_Group service{T("GroupBox_CFG_Service_Time", "Service time"), {}};
    // With the ECU known the group lists interval, speed, mileage, remaining time and the block
    // flag. Otherwise it holds one Interval row saying the value is not known.
    if (facts.ECU_Known) {
        const QLocale locale = QLocale::system();
        service.Rows.push_back(Value_Row("Label_CFG_ST_Set", "Interval", QString::number(config.ST_Set), hours));
        service.Rows.push_back(Value_Row("Label_CFG_ST_Speed", "Average speed", QString::number(config.ST_Speed),
                                         T("Dim_kmh_Short", "km/h")));
        // Mileage is interval times average speed, widened to qint64 before multiplying so a large
        // product cannot overflow int; e.g. 500 h at 60 km/h gives 30000 km.
        service.Rows.push_back(Value_Row("Label_CFG_ST_Mileage", "Mileage",
                                         QString::number(qint64(config.ST_Set) * config.ST_Speed),
                                         T("Dim_km_Short", "km")));
        // ST_Remains is divided by 60.0 and printed with two decimals in the system locale; e.g.
        // 90 gives "1.50", or "1,50" in a comma locale.
        service.Rows.push_back(Value_Row("Label_CFG_ST_Remains", "Remaining",
                                         locale.toString(config.ST_Remains / 60.0, 'f', 2), hours));
        service.Rows.push_back(Value_Row("Label_CFG_ST_Block_Gas", "Block gas when due", On_Off(config.ST_Block_Gas),
                                         QString()));
    } else {
        service.Rows.push_back(Text_Row("Label_CFG_ST_Set", "Interval", ecu_only));
    }
    groups.push_back(std::move(service));

    Report_Group password{T("Report_Password", "Configuration password"), {}};
    // A caption-less wrapped row: "set" or "not set" when the ECU is known, else the not-known
    // text.
    password.Rows.push_back(Report_Row{
        QString(),
        {{facts.ECU_Known ? (facts.Password_Set ? T("Report_Password_Set", "set") : T("Report_Password_None", "not set"))
                          : ecu_only,
          true}},
        QString(), false, true});
    groups.push_back(std::move(password));
    return groups;
}
