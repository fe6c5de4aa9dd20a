// The report's content as the Configuration tab shows the record, and its
// two ways out: the PDF and the printer.

#include "File_Test_Support.h"
#include "Pdf_Text.h"
#include "Report_Fixture.h"

#include "config/Quorel_CFG_Rows.h"
#include "config/Quorel_Option_Lists.h"
#include "language/Quorel_Language_State.h"
#include "report/Quorel_Report.h"
#include "report/Quorel_Report_Dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Report_Content : ::testing::Test
{
    // The language state is reset before and after each test. The English captions compared below
    // then do not depend on which test ran first.
    void SetUp() override { Reset_Language_State(); }
    void TearDown() override { Reset_Language_State(); }
    Car_Fixture car;
    // Each test starts from default facts and changes only the ones it needs.
    Report_Facts facts;
};

// A row's value as printed: its parts, then the unit.
QString Shown(const Report_Row& row)
{
    QStringList parts;
    for (const Report_Part& part : row.Parts)
        parts << part.Text;
    return parts.join("   ") + (row.Unit.isEmpty() ? QString() : " " + row.Unit);
}

// Returns the first row with this caption in any group, or `nullptr`. With duplicate captions,
// later rows are never reached.
const Report_Row* Find_Row(const std::vector<Report_Group>& groups, const QString& caption)
{
    for (const Report_Group& group : groups)
        for (const Report_Row& row : group.Rows)
            if (row.Caption == caption)
                return &row;
    return nullptr;
}

TEST_F(Report_Content, KnowsEveryControlOfTheConfigurationTab)
{
    // Walks every control of every row of the tab's groups.
    for (const CFG_Group& group : CFG_Groups())
        for (const CFG_Row& row : group.Rows)
            for (const CFG_Control& control : row.Controls) {
                // A `None` control is neither listed nor shown, so it is skipped.
                if (control.Kind == CFG_Control_Kind::None)
                    continue;
                const Report_Unit unit = Report_Unit_Of(control.Name);
                // Every remaining control must be known to `Report_Unit_Of`. A control added to
                // the tab fails here until the report decides how to show it.
                EXPECT_TRUE(unit.Listed) << control.Name << ": a new control; say how the report shows it";
                // Every field the tab edits is documented.
                if (control.Kind == CFG_Control_Kind::Number || control.Kind == CFG_Control_Kind::Flag
                    || control.Kind == CFG_Control_Kind::List) {
                    EXPECT_TRUE(unit.Shown) << control.Name;
                }
            }
}

TEST_F(Report_Content, ShowsValuesAsTheTabShowsThem)
{
    struct Case
    {
        const char* Name;
        std::function<void(Configuration_Class&)> Set;
        const char* Caption;
        const char* Value;   // nullptr: the row is not in the report
    };
    // Each case builds a fresh fixture, changes a few fields and looks up one caption. A `nullptr`
    // value means that caption must be absent.
    const Case cases[] = {
        // (value div 10) / 10 with one decimal, in bar
        {"pressure", [](Configuration_Class& c) { c.PG_PressInject = 305; }, "Minimum gas pressure", "3.0 bar"},
        // the threshold in its shortest form
        {"threshold", [](Configuration_Class& c) { c.RPM_Sensitiv = 250; }, "Sensitivity", "2.5 v"},
        {"C2", [](Configuration_Class& c) { c.MAP_Sensor_C2 = 1307; }, "C2", "-1.307 bar"},
        {"C1", [](Configuration_Class& c) { c.MAP_Sensor_C1 = 6600; }, "C1", "6.600 bar/v"},
        {"frequency", [](Configuration_Class& c) { c.Inject_Period = 800; }, "Frequency", "20 kHz"},
        {"duty", [](Configuration_Class& c) { c.Inject_Duty = 240; c.Inject_Period = 800; }, "Duty cycle", "30 %"},
        {"two bounds", [](Configuration_Class& c) { c.GPG_2Fuel_RPM_1 = 1500; c.GPG_2Fuel_RPM_2 = 4000; },
         "Dual fuel RPM range", "1500 / 4000 r.p.m."},
        {"petrol bounds", [](Configuration_Class& c) { c.GPG_2Fuel_Petrol_1 = 3005; c.GPG_2Fuel_Petrol_2 = 6500; },
         "Dual fuel petrol time range", "3.00 / 6.50 ms"},
        {"switch and value", [](Configuration_Class& c) { c.GP_PressMore_ON = true; c.GP_PressMore = 28; },
         "Maximum pressure", "On   28 bar"},
        // the delay shown adds the filter time while the filter is on
        {"delay", [](Configuration_Class& c) {
             // With the filter on, the shown delay is 1200 + 800 = 2000, printed as "2.0 ms".
             c.Petrol_Filter_ON = true; c.Petrol_Filter_Time = 1200; c.Inject_Delay = 800; c.Inject_Delay_ON = true; },
         "Injector delay", "On   2.0 ms"},
        {"polarity", [](Configuration_Class& c) { c.Polarity_Pulse_ON = false; }, "Pulse polarity", "-"},
        {"mode", [](Configuration_Class& c) { c.MonoInject = true; c.NoSequentInject = false; }, "Mono injection", "On"},
        {"other mode", [](Configuration_Class& c) { c.MonoInject = true; c.NoSequentInject = false; },
         "Sequential injection", "Off"},
        {"level volts", [](Configuration_Class& c) { c.Level1 = 1023; }, "1", "5.00 v"},
        {"sensor rows", [](Configuration_Class& c) { c.Level_Type = "Dresko"; c.Level_90 = true; },
         "Inverted sensor", "Off   Low-resistance sensor   On"},
        {"software level", [](Configuration_Class& c) { c.Level_Type = "SOFTWARE"; c.GF_ETALON = 1288; },
         "Full tank reference", "24.0"},
        {"no sensor rows for it", [](Configuration_Class& c) { c.Level_Type = "SOFTWARE"; }, "Inverted sensor",
         nullptr},
        {"priming band", [](Configuration_Class& c) { c.PG_PrimingTime_1 = 240; },
         "< -20 \u00B0\u0421", "240 sec"},
        // the version's own captions and fields
        {"minor 15", [](Configuration_Class& c) { c.Set_Program_Version("4.15"); }, "Minimum restart pressure drop",
         "0.5 bar"},
        {"below 15", [](Configuration_Class& c) { c.Set_Program_Version("4.14"); c.GP_PressInit = 70; },
         "Initial pressure", "0.7 bar"},
        {"minor 17", [](Configuration_Class& c) { c.Set_Program_Version("4.17"); c.GPG_2Fuel_Temp = 70; },
         "Dual fuel minimum temperature", "70 \u00B0\u0421"},
        {"minor 19", [](Configuration_Class& c) { c.Set_Program_Version("4.19"); c.GPG_2Fuel_Delay = 35; },
         "Dual fuel delay", "35 sec"},
        // live values and buttons are no part of a report
        {"live", [](Configuration_Class&) {}, "Sensor output", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Car_Fixture fixture;
        c.Set(fixture.Config);
        // As the tab shows it after a load: the version's rules applied.
        if (QByteArray(c.Name).startsWith("minor") || QByteArray(c.Name).startsWith("below"))
            Apply_Version_Rules(fixture.Config);
        const std::vector<Report_Group> groups = Report_Configuration(fixture.Config, facts);
        const Report_Row* row = Find_Row(groups, QString::fromUtf8(c.Caption));
        // For an absent row, the lookup must come back empty.
        if (!c.Value) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr) << c.Caption;
        EXPECT_EQ(Shown(*row), QString::fromUtf8(c.Value));
    }
}

TEST_F(Report_Content, GreysWhatTheTabDisables)
{
    car.Config.GP_PressMore_ON = false;
    // The first injector type's opening time is expected to be greyed.
    car.Config.Inject_Type = Inject_Type_List[0].Name;   // its start pulse is not for editing
    const std::vector<Report_Group> groups = Report_Configuration(car.Config, facts);
    const Report_Row* limit = Find_Row(groups, "Maximum pressure");
    ASSERT_NE(limit, nullptr);
    // The row must have two parts, the switch and its limit, before they are indexed. Only the
    // limit follows the switch.
    ASSERT_EQ(limit->Parts.size(), 2u);
    EXPECT_TRUE(limit->Parts[0].Enabled);    // the switch
    EXPECT_FALSE(limit->Parts[1].Enabled);   // its limit
    const Report_Row* start = Find_Row(groups, "Opening time");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->Parts[0].Enabled);
    car.Config.GP_PressMore_ON = true;
    // Turning the switch back on enables the limit again in a freshly built report.
    EXPECT_TRUE(Find_Row(Report_Configuration(car.Config, facts), "Maximum pressure")->Parts[1].Enabled);
}

TEST_F(Report_Content, TheECUsOwnValuesOnlyWhenItIsConnected)
{
    car.Config.ST_Set = 200;
    car.Config.ST_Speed = 60;
    // 90 * 60 = 5400 shows as "90.00 h". The expected 12000 km is the interval 200 times
    // `ST_Speed` 60.
    car.Config.ST_Remains = 90 * 60;
    facts.ECU_Known = true;
    facts.Password_Set = true;
    facts.Gas_Accident_Cnt = 3;
    // Builds the client groups again on each call, so changes to `facts` between calls take
    // effect.
    auto value = [this](const char* caption) {
        const std::vector<Report_Group> groups = Report_Client(car.Config, facts);
        const Report_Row* row = Find_Row(groups, caption);
        // A group of one line has no caption on it.
        for (const Report_Group& group : groups)
            if (group.Title == caption && group.Rows.size() == 1)
                row = &group.Rows.front();
        return row ? Shown(*row) : QStringLiteral("<none>");
    };
    EXPECT_EQ(value("Interval"), "200 h");
    EXPECT_EQ(value("Mileage"), "12000 km");
    EXPECT_EQ(value("Remaining"), "90.00 h");
    EXPECT_EQ(value("Emergency starts used"), "3");
    // Whether a password is set, never the password.
    EXPECT_EQ(value("Configuration password"), "set");
    facts.Password_Set = false;
    EXPECT_EQ(value("Configuration password"), "not set");
    // Without a connected ECU, the ECU-held values give way to a "not known" text. Mileage is left
    // out entirely.
    facts.ECU_Known = false;
    EXPECT_EQ(value("Configuration password"), "not known: only the connected ECU holds it");
    EXPECT_EQ(value("Interval"), "not known: only the connected ECU holds it");
    EXPECT_EQ(value("Mileage"), "<none>");
}

struct Report_Output : Report_Content
{
    QTemporaryDir dir;
    Factor_Grids grids;
    // Sets the car number and program text the output shows, then bundles them with the fixture's
    // record, map and default grids.
    Report_Input Input()
    {
        facts.Car_Num = "AB123";
        facts.Program = "QuorelGAS 1.19";
        return Report_Input{car.Config, car.Map, grids, facts};
    }
};

TEST_F(Report_Output, ThePrinterGetsThePagesOfThePDF)
{
    int pdf_pages = 0;
    // The page count comes back through the pointer. A fixture that needs more than one page makes
    // the page checks meaningful.
    const QByteArray pdf = Report_PDF(Input(), &pdf_pages);
    ASSERT_GT(pdf_pages, 1);
    Write_File(dir.filePath("written.pdf"), pdf);
    EXPECT_EQ(Pdf_Pages(dir.filePath("written.pdf")), pdf_pages);

    // A printer that prints into a file, as the print dialog may choose.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setFullPage(true);
    // Letter paper differs from the PDF's page, yet printing must give the same page count.
    printer.setPageSize(QPageSize(QPageSize::Letter));   // another paper: scaled to fit
    // `Paint_Report` returns the number of pages it painted, which must equal the PDF's count.
    EXPECT_EQ(Paint_Report(printer, Input()), pdf_pages);
    EXPECT_EQ(Pdf_Pages(dir.filePath("printed.pdf")), pdf_pages);
    const QString printed = Flat(Pdf_Text(dir.filePath("printed.pdf")));
    EXPECT_TRUE(printed.contains("AB123") && printed.contains("9.37") && printed.contains("Signatures"));
}

TEST_F(Report_Output, ThePDFGoesWholeOrNotAtAll)
{
    const QString missing = dir.filePath("no folder/AB123.pdf");
    const std::optional<QString> error = Write_Report_PDF(missing, Input());
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    // A failed write must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no folder")));

    const QString path = dir.filePath("AB123.pdf");
    Write_File(path, "an older report");
    // Success returns no error. The older file is replaced by a PDF, and no temporary file is left
    // next to it.
    EXPECT_FALSE(Write_Report_PDF(path, Input()).has_value());
    EXPECT_TRUE(Read_All(path).startsWith("%PDF-"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"AB123.pdf"});
}

TEST_F(Report_Output, SaveAsPDFProposesTheCarsFolderAndOpensWhatItWrote)
{
    // The proposal is the folder plus the car number and ".pdf", or "Report.pdf" when the number
    // is empty.
    EXPECT_EQ(Report_Proposal("/w/Config", "AB123"), "/w/Config/AB123.pdf");
    EXPECT_EQ(Report_Proposal("/w/Config", ""), "/w/Config/Report.pdf");

    Report_Shell shell;
    QStringList asked, opened, errors;
    // This answer has no extension, and the expected result at 938 shows ".pdf" being added.
    QString answer = dir.filePath("chosen");   // the installer typed no extension
    // Each `Own` call installs a lambda as the shell hook. The asserts require every install to
    // report success.
    ASSERT_TRUE(shell.Save_File.Own([&](QWidget*, const QString& caption, const QString& proposal,
                                        const QString& filter) {
        asked << caption << proposal << filter;
        return answer;
    }));
    ASSERT_TRUE(shell.Open_PDF.Own([&](const QString& path) { opened << path; }));
    ASSERT_TRUE(shell.Show_Error.Own([&](QWidget*, const QString& text) { errors << text; }));
    // The source builds the input on demand, each time a save is attempted.
    const Report_Source source = [this]() { return Input(); };
    EXPECT_EQ(Save_Report_PDF(nullptr, shell, source, "/w/Config/AB123.pdf"), dir.filePath("chosen.pdf"));
    EXPECT_EQ(asked, (QStringList{"Save as PDF", "/w/Config/AB123.pdf", "PDF (*.pdf)"}));
    EXPECT_EQ(opened, QStringList{dir.filePath("chosen.pdf")});
    EXPECT_TRUE(errors.isEmpty());

    // Cancelled: nothing; unwritable: told, nothing opened.
    answer.clear();
    // An empty answer counts as a cancel: nothing is written, opened or reported, and the result
    // is empty.
    EXPECT_TRUE(Save_Report_PDF(nullptr, shell, source, QString()).isEmpty());
    answer = dir.filePath("no folder/x.pdf");
    // An unwritable path returns empty and reports one error naming the path. Nothing new is
    // opened, so `opened` keeps its single entry.
    EXPECT_TRUE(Save_Report_PDF(nullptr, shell, source, QString()).isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("The report could not be written: " + answer)) << errors[0].toStdString();
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
