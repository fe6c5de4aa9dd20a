// The installer documents an installation: Report on the Configuration tab
// after the car's ECU was read, the PDF or the printer chosen from its menu
// by keys.

#include "Journey_Rig.h"

#include "Pdf_Text.h"
#include "language/Quorel_Language_State.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace {

// An ECU that holds its car's number: the car's file is the current one.
Sim_Ecu_Config Car_AB123()
{
    Sim_Ecu_Config config;
    config.Car_Num = "AB123";
    return config;
}

struct Report_Journey : ::testing::Test
{
    ~Report_Journey() override { Reset_Language_State(); }
};

// Report, then the menu's entry by its place (Down steps), then Return.
void Choose_From_Report_Menu(Journey_Rig& rig, int downs)
{
    rig.Click("Button_CFG_Report");
    auto* menu = rig.Find<QMenu>("Menu_CFG_Report");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    for (int i = 0; i < downs; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(menu, &down);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
    rig.Settle();
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(Report_Journey, The_Installer_Saves_The_Report_Of_The_Car_As_The_Tab_Shows_It)
{
    Journey_Rig rig({}, Car_AB123());
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Configuration);
    auto* button = rig.Find<QPushButton>("Button_CFG_Report");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), "Report");
    // An edit on the tab, not yet saved, is in the report.
    rig.Option(13);
    rig.Into("Edit_CFG_Car_Model");
    rig.Type("Golf Variant");
    rig.Settle();

    rig.save_answer = rig.dir.filePath("AB123 installation.pdf");
    ASSERT_NO_FATAL_FAILURE(Choose_From_Report_Menu(rig, 0));
    // The dialog proposed the car's own folder and number.
    EXPECT_EQ(rig.save_proposals, QStringList{rig.dir.filePath("Config/AB123.pdf")});
    ASSERT_TRUE(QFileInfo::exists(rig.save_answer));
    EXPECT_EQ(rig.opened, QStringList{rig.save_answer});
    EXPECT_TRUE(rig.errors_shown.isEmpty()) << rig.errors_shown.join('\n').toStdString();

    const QString text = Flat(Pdf_Text(rig.save_answer));
    EXPECT_TRUE(text.contains("Car: AB123")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("Golf Variant"));
    // The connected ECU tells what a file cannot: it holds no password.
    EXPECT_TRUE(text.contains("Configuration password not set")) << text.toStdString();
    EXPECT_FALSE(text.contains("not known"));
    EXPECT_GE(Pdf_Pages(rig.save_answer), 3);
}

TEST_F(Report_Journey, The_Installer_Prints_The_Report_And_A_Cancel_Leaves_Nothing)
{
    Journey_Rig rig({}, Car_AB123());
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Configuration);

    // Cancelled dialogs write nothing.
    ASSERT_NO_FATAL_FAILURE(Choose_From_Report_Menu(rig, 0));
    ASSERT_NO_FATAL_FAILURE(Choose_From_Report_Menu(rig, 1));
    EXPECT_EQ(rig.save_proposals.size(), 1);
    EXPECT_EQ(rig.print_dialogs, 1);
    EXPECT_TRUE(rig.opened.isEmpty());
    EXPECT_EQ(QDir(rig.dir.path()).entryList({"*.pdf"}, QDir::Files), QStringList{});

    rig.print_to = rig.dir.filePath("printed.pdf");
    ASSERT_NO_FATAL_FAILURE(Choose_From_Report_Menu(rig, 1));
    EXPECT_EQ(rig.print_dialogs, 2);
    ASSERT_TRUE(QFileInfo::exists(rig.print_to));
    const QString text = Flat(Pdf_Text(rig.print_to));
    EXPECT_TRUE(text.contains("Car: AB123"));
    EXPECT_TRUE(text.contains("Calibration map"));
    EXPECT_TRUE(rig.errors_shown.isEmpty());
}

TEST_F(Report_Journey, The_Button_Speaks_German_With_Its_Language)
{
    Journey_Rig rig("Language Deutsch\r\n", Sim_Ecu_Config{}, [](const QString& folder) {
        ASSERT_TRUE(QDir(folder).mkpath("Language"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUOREL_SOURCE_DIR "/data/Deutsch.lng"), folder + "/Language/Deutsch.lng"));
    });
    rig.Tab(Tab_Id::Configuration);
    auto* button = rig.Find<QPushButton>("Button_CFG_Report");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Bericht");
    EXPECT_EQ(button->accessibleName(), "Bericht");
    rig.Click("Button_CFG_Report");
    auto* menu = rig.Find<QMenu>("Menu_CFG_Report");
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Als PDF speichern...", "Drucken..."}));
    menu->hide();
}

} // namespace
