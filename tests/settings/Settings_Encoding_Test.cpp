// The settings file in UTF-8: remarks from a language file and hand-edited
// texts in any letters, and settings files of the Windows tools in the code
// page of the language they select.

#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include "Language_Fixture.h"
#include "Test_Print.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Cyrillic in windows-1251: "А" .. "я" are 0xC0 .. 0xFF, ASCII as it is.
QByteArray Cp1251(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        if (c.unicode() >= 0x0410 && c.unicode() <= 0x044F)
            bytes.append(char(0xC0 + (c.unicode() - 0x0410)));
        else if (c.unicode() < 0x80)
            bytes.append(char(c.unicode()));
        else
            ADD_FAILURE() << "no windows-1251 letter in this helper";
    }
    return bytes;
}

class Settings_Encoding : public Language_Fixture
{
protected:
    Settings_Class Settings() const { return Settings_Class(program_.path(), "QuorelGAS"); }
    QString Ini_Path() const { return program_.path() + "/QuorelGAS.ini"; }
    QByteArray Ini_Bytes() const
    {
        QFile file(Ini_Path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    void Write_Ini(const QByteArray& bytes) const
    {
        QFile file(Ini_Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
};

// A Russian language file of the Windows tools gives the remarks; they go
// into the settings file in UTF-8 and read back as they were.
TEST_F(Settings_Encoding, CyrillicRemarksFromTheLanguageFileSurviveTheSettingsFile)
{
    const QString language = QString::fromUtf8("Русский");
    const QString port_remark = QString::fromUtf8("Последовательный порт");
    const QString language_remark = QString::fromUtf8("Язык программы");
    Write(language + ".lng", Cp1251(language) + "\r\nPort_Name_Rem " + Cp1251(port_remark) + "\r\nLanguage_Rem "
                                 + Cp1251(language_remark) + "\r\n");
    Use(language);
    Language().Font_Charset = 204;

    Settings_Class settings = Settings();
    ASSERT_TRUE(settings.Remark_Text.Own([](const QString& key) { return Text(key); }));
    settings.Language = language;
    ASSERT_TRUE(settings.Settings_Write());

    const QByteArray bytes = Ini_Bytes();
    EXPECT_TRUE(bytes.contains("Port_Name" + QByteArray(20, ' ') + "COM1 {" + port_remark.toUtf8() + "}\r\n"));
    EXPECT_TRUE(bytes.contains("Language" + QByteArray(21, ' ') + language.toUtf8() + " {" + language_remark.toUtf8()
                               + "}\r\n"));
    EXPECT_FALSE(bytes.contains('?'));

    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(Ini_Path(), Ini_File::Own_Language_Charset));
    EXPECT_EQ(ini.Ini_Find("Port_Name")->remark, port_remark);
    EXPECT_EQ(ini.Ini_Find("Language")->remark, language_remark);
    Settings_Class back = Settings();
    ASSERT_TRUE(back.Settings_Read());
    EXPECT_EQ(back.Language, language);
}

// A settings file the Windows tools wrote: its texts are read in the code
// page of the language it selects, and the next write keeps them, in UTF-8.
TEST_F(Settings_Encoding, AWindowsSettingsFileIsReadInItsLanguagesCodePage)
{
    struct Case
    {
        const char* what;
        QByteArray file;
        QString language;
        QString title;
    };
    const QByteArray title_1251 = "Title_Text " + Cp1251(QString::fromUtf8("Газ Сервис")) + "\r\n";
    const Case cases[] = {
        {"windows-1251", "Language Russian\r\nRussian_C 204\r\n" + title_1251, "Russian", QString::fromUtf8("Газ Сервис")},
        {"a language named in windows-1251",
         "Language " + Cp1251(QString::fromUtf8("Русский")) + " {" + Cp1251(QString::fromUtf8("Язык")) + "}\r\n" +
             Cp1251(QString::fromUtf8("Русский")) + "_C 204\r\n" + title_1251,
         QString::fromUtf8("Русский"), QString::fromUtf8("Газ Сервис")},
        {"windows-1250", "Language Polski\r\nPolski_C 238\r\nTitle_Text Auto-Gaz \xA3\xF3\x9F\r\n", "Polski",
         QString::fromUtf8("Auto-Gaz Łóź")},
        {"windows-1252 when the language has no character set", "Language Russian\r\n" + title_1251, "Russian",
         QString::fromUtf8("Ãàç Ñåðâèñ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write_Ini(c.file);
        Settings_Class settings = Settings();
        ASSERT_TRUE(settings.Settings_Read());
        EXPECT_EQ(settings.Language, c.language);
        EXPECT_EQ(settings.Title_Text, c.title);

        // The title is never written, but stays in the file, now in UTF-8.
        ASSERT_TRUE(settings.Settings_Write());
        EXPECT_TRUE(Ini_Bytes().contains("TITLE_TEXT" + QByteArray(19, ' ') + c.title.toUtf8() + " {"));
        Settings_Class again = Settings();
        ASSERT_TRUE(again.Settings_Read());
        EXPECT_EQ(again.Language, c.language);
        EXPECT_EQ(again.Title_Text, c.title);
    }
}

} // namespace
