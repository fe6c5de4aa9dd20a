// QuorelGAS --report FILE.cfg OUT.pdf, run as from a script: no window
// system at all, the PDF read back with poppler-utils, failures told on
// stderr with nothing written.

#include "File_Test_Support.h"
#include "Headless_Run.h"
#include "Pdf_Text.h"
#include "Report_Fixture.h"

#include "settings/Quorel_Ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

// Pages of the fixture's report: car, owner, ECU and the first groups of
// the configuration; the rest of it; the map with the pressure factors;
// the two offset grids with the signatures.
constexpr int Fixture_Pages = 4;

struct Report_Command : ::testing::Test
{
    QTemporaryDir dir;
    Car_Fixture car;
    QString cfg, pdf;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cfg = dir.filePath("Config/AB123.cfg");
        pdf = dir.filePath("AB123 report.pdf");
        ASSERT_NO_FATAL_FAILURE(car.Save(cfg));
    }

    Headless_Run Report(const QString& in, const QString& out)
    {
        return Run_Headless(dir.path(), {"--report", in, out});
    }

    // The folder holds nothing but what it held before.
    QStringList Files() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(Report_Command, WritesTheInstallationReportOfACarFile)
{
    const Headless_Run run = Report(cfg, pdf);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_TRUE(Read_All(pdf).startsWith("%PDF-"));
    EXPECT_EQ(Pdf_Pages(pdf), Fixture_Pages);

    const QString text = Flat(Pdf_Text(pdf));
    for (const char* expected : {"Installation report", "AB123", "Skoda Octavia 1.6 MPI", "Jana Novak",
                                 "02.04.2024", "05.04.2024", "KYT-4", "4.19", "125.50 h", "Reducer behind the battery.",
                                 "Filter changed.", "Switch-over RPM 1300 r.p.m.", "Calibration map", "9.37", "1.42",
                                 "Pressure factors", "1.77", "Offset petrol", "Installer", "Customer"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // A file keeps neither the password nor the service time: the report says so.
    EXPECT_TRUE(text.contains("Configuration password not known: only the connected ECU holds it")) << text.toStdString();
    // Page numbers in the footer.
    EXPECT_TRUE(Flat(Pdf_Page_Text(pdf, 2)).contains(QStringLiteral("Page 2 / %1").arg(Fixture_Pages)));
    // The map is on its own page with the pressure factors.
    const QString map_page = Flat(Pdf_Page_Text(pdf, 3));
    EXPECT_TRUE(map_page.contains("Calibration map") && map_page.contains("Pressure factors")) << map_page.toStdString();
    // Only the PDF appeared, no temporary file and no settings file.
    EXPECT_EQ(Files(), QStringList{"AB123 report.pdf"});
}

TEST_F(Report_Command, LongCommentsGoOnOverThePage)
{
    QStringList lines;
    for (int i = 1; i <= 90; ++i)
        lines << QStringLiteral("Comment line %1 of the installation.").arg(i);
    car.Config.Car_Comments = Comments_Stored(lines.join('\n'));
    ASSERT_NO_FATAL_FAILURE(car.Save(cfg));
    const Headless_Run run = Report(cfg, pdf);
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_EQ(Pdf_Pages(pdf), Fixture_Pages + 1);
    const QString text = Flat(Pdf_Text(pdf));
    EXPECT_TRUE(text.contains("Comment line 1 of") && text.contains("Comment line 90 of"));
    // None of them is lost between the pages.
    for (int i = 1; i <= 90; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("Comment line %1 of").arg(i))) << i;
}

TEST_F(Report_Command, TextsAndWorkshopComeFromTheProgramFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("Language"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUOREL_SOURCE_DIR "/data/Deutsch.lng"), dir.filePath("Language/Deutsch.lng")));
    Write_File(dir.filePath("QuorelGAS.ini"), "Language Deutsch\r\n"
                                              "Firm_Box_Show True\r\n"
                                              "Firm_Box_Name Autogas Meier\r\n"
                                              "Firm_Address_Data Ringstrasse 4, Linz\r\n"
                                              "Firm_Phone_Data 0732 111 222\r\n");
    const QByteArray settings = Read_All(dir.filePath("QuorelGAS.ini"));
    const Headless_Run run = Report(cfg, pdf);
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    const QString text = Flat(Pdf_Text(pdf));
    for (const char* expected : {"Einbaubericht", "Werkstatt", "Autogas Meier", "Ringstrasse 4, Linz", "0732 111 222",
                                 "Fahrzeug", "Halter", "Konfiguration", "Kennfeld", "Korrekturfaktoren", "Monteur",
                                 "Kunde", "Seite 1 /", "AB123", "9.37"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("Installation report"));
    // The settings file is read, never written.
    EXPECT_EQ(Read_All(dir.filePath("QuorelGAS.ini")), settings);
}

// A file of an ECU with smaller grids keeps their sizes but not their axes:
// the report shows every cell it holds, numbered, and says why.
TEST_F(Report_Command, GridsOfAnotherSizeAreShownWithNumberedHeadings)
{
    Factor_Grids small;
    std::array<int, 12> words{};
    words[1] = 500, words[2] = 125, words[3] = 9;     // 10 pressure columns
    words[4] = 0, words[5] = 1000, words[6] = 15;     // 16 petrol rows
    words[9] = 600, words[10] = 100, words[11] = 7;   // 8 voltage rows
    small.Set_Geometry_From_Words(words);
    ASSERT_TRUE(small.Usable());
    CFG_Save_Options options;
    for (auto& [key, value] : small.File_Keys())
        options.Grids.push_back({key, key == "Cor_Factor_10_16" ? QStringLiteral("1.93") : value});
    ASSERT_TRUE(Write_Fresh_CFG_File(cfg, car.Config, car.Map, "05.04.2024", options).Ok);

    const Headless_Run run = Report(cfg, pdf);
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    const QString text = Flat(Pdf_Text(pdf));
    EXPECT_TRUE(text.contains("does not keep the axes of this grid")) << text.toStdString();
    EXPECT_TRUE(text.contains("1.93"));
    // No default heading where the file gave none: 28.75 bar is the 20th column.
    EXPECT_FALSE(text.contains("28.75"));
}

// A file the report cannot show as the program would load it is refused
// with the reason, and nothing is written: not the PDF, not a part of it,
// and an older PDF of that name stays as it was.
TEST_F(Report_Command, UnfitFilesAreRefusedAndNothingIsWritten)
{
    QByteArray garbage(4096, '\0');
    QRandomGenerator random(7);
    for (char& c : garbage)
        c = char(random.bounded(256));
    const QByteArray good = Read_All(cfg);
    // The good file with one key's value replaced, or the key added.
    auto with = [&good](const char* key, const char* value) {
        Ini_File ini;
        ini.Parse(good);
        ini.Ini_Set(QString::fromLatin1(key), QString::fromLatin1(value), QString());
        return ini.Serialise();
    };
    struct Case
    {
        const char* Name;
        QByteArray Bytes;   // empty: no file at all
        const char* Reason;
    };
    const Case cases[] = {
        {"missing", {}, "no such file"},
        {"garbage", garbage, "holds no configuration keys"},
        {"text without keys", QByteArray("Dear customer,\r\nyour car is ready.\r\n"), "holds no configuration keys"},
        {"huge line", good + "Car_Model " + QByteArray(100000, 'x') + "\r\n", "no line of a configuration file is longer"},
        {"huge file", good + QByteArray("Unknown_Key 1\r\n").repeated(80000), "this one is not read"},
        {"number", with("RPM_Filter", "abc"), "RPM_Filter \"abc\" is no whole number"},
        {"flag", with("Lambda_ON", "Maybe"), "Lambda_ON \"Maybe\" is neither True nor False"},
        {"list entry", with("Level_Type", "Foo"), "Level_Type \"Foo\" is no entry of its list"},
        {"map point", with("Factor_Point_3", "1.5"), "Factor_Point_3 \"1.5\" is no whole number"},
        {"grid cell", with("Cor_Factor_2_2", "many"), "Cor_Factor_2_2 \"many\" is no number"},
        {"grid range", with("OffSet_Gas_1_1", "9.99"), "OffSet_Gas_1_1 \"9.99\" lies beyond its grid's range"},
        {"grid key", with("Cor_Factor_x_2", "1.00"), "COR_FACTOR_X_2 names no cell"},
        {"grid size", with("Cor_Factor_900_900", "1.00"), "more cells than an ECU has"},
        {"petrol offsets", with("OffSet_Petrol_5_1", "0.10"), "does not fit the correction grids"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString in = dir.filePath(QStringLiteral("Config/%1.cfg").arg(QString::fromLatin1(c.Name)));
        QFile::remove(in);
        if (!c.Bytes.isEmpty())
            Write_File(in, c.Bytes);
        Write_File(pdf, "an older report");
        const QStringList before = Files();
        const Headless_Run run = Report(in, pdf);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("QuorelGAS: ") + in + ": ")) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.Reason))) << run.errors.toStdString();
        EXPECT_EQ(Read_All(pdf), QByteArray("an older report"));
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(Report_Command, AnUnwritablePdfIsToldAndLeavesNothing)
{
    Write_File(dir.filePath("plain"), "a file, not a folder");
    ASSERT_TRUE(QDir(dir.path()).mkpath("a folder.pdf"));
    const QString targets[] = {dir.filePath("plain/AB123.pdf"), dir.filePath("missing folder/AB123.pdf"),
                               dir.filePath("a folder.pdf")};
    for (const QString& out : targets) {
        SCOPED_TRACE(out.toStdString());
        const QStringList before = Files();
        const Headless_Run run = Report(cfg, out);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("QuorelGAS: ") + out + ": cannot be written: "))
            << run.errors.toStdString();
        EXPECT_EQ(Files(), before);
        EXPECT_TRUE(QDir(dir.filePath("a folder.pdf")).isEmpty());
    }
}

TEST_F(Report_Command, BadUsageEndsWithStatusTwo)
{
    const QStringList cases[] = {
        {"--report", cfg},
        {"--report", cfg, pdf, "extra"},
        {"--report"},
        {"--report", cfg, cfg},
        {"--report", "", pdf},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Headless_Run run = Run_Headless(dir.path(), arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.errors.contains("--help")) << run.errors.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(Read_All(cfg).left(12), QByteArray("Program_Name"));

    const Headless_Run help = Run_Headless(dir.path(), {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.output.contains("--report <FILE.cfg>")) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains("OUT.pdf"));
}

} // namespace
