// The help documents the build made (Help/ in the build tree), read back
// with poppler's tools: one for every tab and language under the name the
// program opens, a valid PDF that names its tab by the tab's caption and
// shows the tab's picture.

#include "app/Quorel_Help_Files.h"
#include "language/Quorel_Language_En.h"
#include "language/Quorel_Language_State.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString Help_Folder = QStringLiteral(QUOREL_BINARY_DIR "/Help");
const QString Pictures_Folder = QStringLiteral(QUOREL_BINARY_DIR "/help_pictures");
const QString Data_Folder = QStringLiteral(QUOREL_SOURCE_DIR "/data");

const QString Languages[] = {QStringLiteral("English"), QStringLiteral("Deutsch")};

struct Run_Result
{
    bool started = false;
    int exit_code = -1;
    QString out;
};

// A poppler tool's output; started is false when it is not installed.
Run_Result Poppler(const QString& tool, const QStringList& arguments)
{
    Run_Result result;
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return result;
    QProcess process;
    process.start(tool, arguments);
    result.started = process.waitForStarted(10000);
    if (!result.started)
        return result;
    process.waitForFinished(60000);
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

#define ASSERT_POPPLER(run, tool)                                                                                   \
    ASSERT_TRUE((run).started) << tool << " is missing: install poppler-utils (scripts/setup.sh test does)";      \
    ASSERT_EQ((run).exit_code, 0) << tool

// The caption a tab shows in a language, from the program's language table.
QString Caption(const QString& language, Tab_Id tab)
{
    const QString key = QString::fromLatin1(Tab_Name(tab));
    if (language == QLatin1String("English"))
        return English_Text(key);
    Language_State state;
    state.Folder = Data_Folder;
    state.List_Languages();
    if (!state.Select_Language(language))
        return QString();
    return state.Text(key);
}

QString Document(const QString& language, Tab_Id tab) { return Help_Document_Path(Help_Folder, tab, language); }

} // namespace

TEST(Help_Documents, Every_Tab_In_Every_Language_Has_A_Valid_PDF_Under_The_Name_H_Opens)
{
    for (const QString& language : Languages) {
        for (const Tab_Id tab : All_Tabs()) {
            const QString path = Document(language, tab);
            SCOPED_TRACE(path.toStdString());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "not built";
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
            EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));

            const Run_Result info = Poppler(QStringLiteral("pdfinfo"), {path});
            ASSERT_POPPLER(info, "pdfinfo");
            const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral(R"(^Pages:\s+(\d+)$)"),
                                                                     QRegularExpression::MultilineOption)
                                                      .match(info.out);
            ASSERT_TRUE(pages.hasMatch()) << info.out.toStdString();
            EXPECT_GT(pages.captured(1).toInt(), 0);
            EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral(R"(Page size:.*\(A4\))"))))
                << info.out.toStdString();
        }
    }
    // No other documents: each one belongs to a tab.
    QStringList expected;
    for (const QString& language : Languages)
        for (const Tab_Id tab : All_Tabs())
            expected.append(QFileInfo(Document(language, tab)).fileName());
    expected.sort();
    EXPECT_EQ(QDir(Help_Folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name), expected);
}

// The text starts with the tab's caption in the document's language, and
// the tab's picture comes before any further text, at the window's
// designed size.
TEST(Help_Documents, Each_Document_Opens_With_Its_Tab_Caption_And_Its_Picture)
{
    for (const QString& language : Languages) {
        for (const Tab_Id tab : All_Tabs()) {
            const QString path = Document(language, tab);
            SCOPED_TRACE(path.toStdString());
            const QString caption = Caption(language, tab);
            ASSERT_FALSE(caption.isEmpty());

            const Run_Result text = Poppler(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), path, QStringLiteral("-")});
            ASSERT_POPPLER(text, "pdftotext");
            // The layout sets "fi" as one ligature glyph; compared as letters.
            const QString page = text.out.normalized(QString::NormalizationForm_KC);
            const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.first().trimmed(), caption);
            // The page footer names the tab as well.
            EXPECT_TRUE(page.contains(QStringLiteral("QuorelGAS – ") + caption)) << page.toStdString();

            const Run_Result images = Poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
            ASSERT_POPPLER(images, "pdfimages");
            // "page num type width height ...": the first image, on page 1.
            const QStringList rows = images.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_GE(rows.size(), 3) << "no picture: " << images.out.toStdString();
            const QStringList first = rows[2].simplified().split(QLatin1Char(' '));
            ASSERT_GE(first.size(), 5);
            EXPECT_EQ(first[0], QStringLiteral("1"));
            EXPECT_EQ(first[3], QStringLiteral("780"));
            EXPECT_EQ(first[4], QStringLiteral("520"));
        }
    }
}

// The pictures the program made of itself: the designed client size, and
// each language's own (the captions differ).
TEST(Help_Documents, The_Tab_Pictures_Are_Made_Per_Language_At_The_Designed_Size)
{
    for (const Tab_Id tab : All_Tabs()) {
        QList<QImage> pictures;
        for (const QString& language : Languages) {
            const QString name = QFileInfo(Document(language, tab)).completeBaseName() + QStringLiteral(".png");
            const QImage picture(Pictures_Folder + QLatin1Char('/') + name);
            ASSERT_FALSE(picture.isNull()) << name.toStdString();
            EXPECT_EQ(picture.size(), QSize(780, 520)) << name.toStdString();
            pictures.append(picture);
        }
        EXPECT_NE(pictures[0], pictures[1]) << "tab " << Tab_Name(tab);
    }
}
