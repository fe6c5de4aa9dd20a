// The help documents as the installer meets them: H on a tab and the About
// tab's Help button, with the document there, missing, or with nothing on
// the desktop to open it.

#include "Journey_Rig.h"

#include "File_Test_Support.h"
#include "language/Quorel_Language_State.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

struct Help_Journeys : ::testing::Test
{
    ~Help_Journeys() override { Reset_Language_State(); }
};

// The message window as shown on the screen; empty while it is hidden.
QString Shown_Window_Text(Journey_Rig& rig)
{
    if (!rig.Run_Until([&] {
            auto* label = rig.Find<QLabel>("Label_MSG");
            return label && label->isVisible();
        }, 1000))
        return QString();
    return rig.Find<QLabel>("Label_MSG")->text();
}

} // namespace

// A program folder without a Help folder: H opens nothing and the message
// window names the document it looked for and says it is missing.
TEST_F(Help_Journeys, H_Without_The_Document_Names_The_Missing_File)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_FALSE(QFileInfo::exists(rig.dir.filePath("Help")));
    ASSERT_FALSE(rig.context->Link.Messages.Shown());
    rig.Tab(Tab_Id::Calibration);
    rig.window->setFocus();
    rig.Key(Qt::Key_H, "h");
    const QString expected =
        "The help document " + QDir::toNativeSeparators(rig.dir.filePath("Help/F3_Eng.pdf")) + " does not exist.";
    EXPECT_EQ(Shown_Window_Text(rig), expected);
    EXPECT_EQ(rig.context->Link.Messages.Message_Text(), expected);
    EXPECT_TRUE(rig.opened.isEmpty());
}

// With the documents in place, H on the AutoCalibration tab and the About
// tab's Help button hand exactly those files to the desktop's open action,
// and no message comes.
TEST_F(Help_Journeys, Present_Documents_Go_To_The_Open_Action)
{
    Journey_Rig rig;
    ASSERT_TRUE(QDir(rig.dir.path()).mkpath("Help"));
    const QString autocal = rig.dir.filePath("Help/F5-1_Eng.pdf");
    const QString about = rig.dir.filePath("Help/F8_Eng.pdf");
    Write_File(autocal, "%PDF-1.4");
    Write_File(about, "%PDF-1.4");
    Write_File(rig.dir.filePath("Help/F5_Eng.pdf"), "%PDF-1.4");   // no tab opens this one
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::AutoCalibration);
    rig.window->setFocus();
    rig.Key(Qt::Key_H, "h");
    rig.Tab(Tab_Id::About);
    rig.Click("Button_About_Help");
    EXPECT_EQ(rig.opened, QStringList({autocal, about}));
    rig.Run(500);
    EXPECT_FALSE(rig.context->Link.Messages.Shown()) << rig.context->Link.Messages.Message_Text().toStdString();
}

// The document is there but nothing on the desktop opens it: the message
// says so, with the file's name.
TEST_F(Help_Journeys, A_Failed_Open_Action_Is_Told_With_The_File)
{
    Journey_Rig rig;
    ASSERT_TRUE(QDir(rig.dir.path()).mkpath("Help"));
    const QString path = rig.dir.filePath("Help/F8_Eng.pdf");
    Write_File(path, "%PDF-1.4");
    QStringList asked;
    Replace_Owner(rig.window->Open_Url, [&asked](const QUrl& url) {
        asked.append(url.toLocalFile());
        return false;
    });
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::About);
    rig.Click("Button_About_Help");
    EXPECT_EQ(asked, QStringList({path}));
    EXPECT_EQ(Shown_Window_Text(rig), "No program could open the help document " + QDir::toNativeSeparators(path)
                                          + ". Install a PDF viewer.");
}

// In German the document has the German prefix and the message the German
// text of the language file.
TEST_F(Help_Journeys, In_German_The_Message_Is_German_And_Names_The_German_Document)
{
    Journey_Rig rig("Language Deutsch\r\n");
    ASSERT_TRUE(QDir(rig.dir.path()).mkpath("Language"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUOREL_SOURCE_DIR "/data/Deutsch.lng"),
                            rig.dir.filePath("Language/Deutsch.lng")));
    rig.Tab(Tab_Id::Settings);
    rig.window->setFocus();
    rig.Key(Qt::Key_L, "l");   // the settings again, now with the language file there
    ASSERT_EQ(Language().Language_Name, "Deutsch");
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::General);
    rig.window->setFocus();
    rig.Key(Qt::Key_H, "h");
    EXPECT_EQ(Shown_Window_Text(rig), "Das Hilfedokument "
                                          + QDir::toNativeSeparators(rig.dir.filePath("Help/F1_Deu.pdf"))
                                          + " ist nicht vorhanden.");
    EXPECT_TRUE(rig.opened.isEmpty());
}
