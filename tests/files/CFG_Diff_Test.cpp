/*
 * Tests the comparison of two car files at two levels. Compare_CFG works on parsed Ini_File
 * contents. Run_CFG_Diff_Command handles a --diff command line and maps its outcome to an exit
 * code. Each table case alters a copy of Base and lists the differences expected, in order, as
 * key, first value and second value.
 */
#include "files/Quorel_CFG_Diff.h"
#include "files/Quorel_CFG_Diff_Command.h"
#include "settings/Quorel_Ini.h"

#include "File_Test_Support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Ini_File Parsed(const QByteArray& text)
{
    Ini_File ini;
    ini.Parse(text);
    return ini;
}

// Cases edit copies of Base by text replacement and replace " 15 " with its spaces, so only
// RPM_Filter's value changes and not other digits in the file.
const QByteArray Base = "Program_Name                 QGstreamLG6 {}\r\n"
                        "Work_Gas                     100 {}\r\n"
                        "RPM_Filter                   15 {}\r\n"
                        "RPM_Virtual_ON               True {}\r\n"
                        "Level_Type                   SOFTWARE {}\r\n"
                        "Car_Model                    Lada {}\r\n"
                        "Cor_Factor_1_1               1.00 {}\r\n"
                        "Petrol_Point_1               1500 {Petrol point 1}\r\n";

TEST(CFG_Diff, Names_Each_Differing_Parameter_With_Both_Values)
{
    struct Case
    {
        const char* Name;
        QByteArray Second;
        std::vector<std::array<const char*, 3>> Expected;
    };
    // Numbers compare by value, so 015 equals 15 and 1.0 equals 1.00, and flags ignore case. Grid
    // and map keys are reported upper-cased. A key held by one file only gets an empty value for
    // the other file, and a value that is not a number is compared as text.
    const Case cases[] = {
        {"same file", Base, {}},
        // Identity, counters and car texts are not parameters of the ECU.
        {"identity and car data", QByteArray(Base).replace("QGstreamLG6", "Other").replace("100", "7")
                                      .replace("Lada", "Volga"), {}},
        {"numbers by value, flags without case",
         QByteArray(Base).replace(" 15 ", " 015 ").replace("True", "TRUE").replace("1.00", "1.0"), {}},
        {"a parameter", QByteArray(Base).replace(" 15 ", " 20 "), {{"RPM_Filter", "15", "20"}}},
        {"a flag and a list text", QByteArray(Base).replace("True", "False").replace("SOFTWARE", "HARDWARE"),
         {{"RPM_Virtual_ON", "True", "False"}, {"Level_Type", "SOFTWARE", "HARDWARE"}}},
        {"grid cell and map point", QByteArray(Base).replace("1.00", "1.25").replace("1500", "1600"),
         {{"COR_FACTOR_1_1", "1.00", "1.25"}, {"PETROL_POINT_1", "1500", "1600"}}},
        {"a key only one file holds", Base + "PG_Delay                     9 {}\r\n", {{"PG_Delay", "", "9"}}},
        {"a value that is no number", QByteArray(Base).replace(" 15 ", " 1x5 "), {{"RPM_Filter", "15", "1x5"}}},
    };
    for (const Case& c : cases) {
        // Base is always the first file, so First holds its values and Second holds the altered
        // copy's.
        const std::vector<CFG_Difference> found = Compare_CFG(Parsed(Base), Parsed(c.Second));
        std::vector<std::array<QString, 3>> got;
        for (const CFG_Difference& d : found)
            got.push_back({d.Key, d.First, d.Second});
        std::vector<std::array<QString, 3>> expected;
        for (const auto& e : c.Expected)
            expected.push_back({e[0], e[1], e[2]});
        EXPECT_EQ(got, expected) << c.Name;
    }
}

TEST(CFG_Diff, Command_Exits_0_Alike_1_Different_2_Bad_Usage)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/A.cfg";
    const QString b = dir.path() + "/B.cfg";
    const QString c = dir.path() + "/C.cfg";
    Write_File(a, Base);
    Write_File(b, QByteArray(Base).replace(" 15 ", " 015 "));
    Write_File(c, QByteArray(Base).replace(" 15 ", " 16 "));
    const QString p = "QuorelGAS";
    struct Case
    {
        QStringList Args;
        std::optional<int> Rc;
    };
    const Case cases[] = {
        {{p, "--demo"}, std::nullopt},
        {{p, "--diff", a, b}, 0},
        {{p, "--diff", a, c}, 1},
        {{p, "--diff=" + a, c}, 1},
        {{p, "--diff", a}, 2},
        {{p, "--diff", a, b, c}, 2},
        {{p, "--diff", a, dir.path() + "/missing.cfg"}, 2},
        {{p, "--diff", dir.path(), a}, 2},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(Run_CFG_Diff_Command(cs.Args, p), cs.Rc) << cs.Args.join(' ').toStdString();
}

} // namespace
