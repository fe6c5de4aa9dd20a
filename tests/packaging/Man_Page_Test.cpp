// The manual pages made at build time from the programs' --help: each exists,
// plain and gzipped as Debian wants it, and names every option --help lists.

#include "File_Test_Support.h"
#include "core/Quorel_Program_Info.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each of these programs is checked in turn, and each page must also name the other two under SEE
// ALSO.
const char* const Programs[] = {"QuorelGAS", "QLoader", "QuorelSim"};

// Defaults describe a process that never ran: not finished, exit code -1, no output. Only standard
// output is kept; stderr is not captured.
struct Run_Result
{
    bool finished = false;
    int exit_code = -1;
    QByteArray output;
};

// Runs the program, feeds it `input` on stdin, and waits up to 60 s for it to finish. A program
// still running then is killed, and `finished` stays false.
Run_Result Run_Process(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the Qt programs start for `--help` without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // With leak reports off, a sanitizer build does not change the exit code when the program
    // ends.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    // Closing stdin, even with no input, lets a program that reads to end of input (gzip -dc
    // below) finish instead of waiting.
    process.closeWriteChannel();
    Run_Result run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished)
        process.kill();
    run.exit_code = process.exitCode();
    run.output = process.readAllStandardOutput();
    return run;
}

// The options of a Qt --help text: the first column of the lines under
// "Options:" ("-h, --help", "--demo", "--port <P>").
QStringList Help_Options(const QString& help)
{
    QStringList options;
    bool in_options = false;
    // An option line starts with exactly two spaces and a dash. Wrapped description lines are
    // indented further, so "                             -- --wrapped" does not match.
    static const QRegularExpression option_line(QStringLiteral("^  (-[^ ,]+(?:, -[^ ,]+)*)"));
    // Pulls each dashed name out of the first column: "-h, --help" gives "-h" and "--help". Only
    // the capture is scanned, so "--bogus" in a description is never taken.
    static const QRegularExpression name(QStringLiteral("-{1,2}[A-Za-z0-9][A-Za-z0-9-]*"));
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        // An unindented line ends the current section; only the line "Options:" starts the
        // options. The blank line and "Arguments:" therefore end it, and "B.cfg" is skipped.
        if (!line.startsWith(QLatin1Char(' ')))
            in_options = line == QLatin1String("Options:");
        const QRegularExpressionMatch match = option_line.match(line);
        if (!in_options || !match.hasMatch())
            continue;
        auto names = name.globalMatch(match.captured(1));
        while (names.hasNext())
            options.append(names.next().captured());
    }
    return options;
}

// The text of a roff page as a reader sees it: no font changes, plain hyphens.
QString Plain_Roff(QString page)
{
    // Removes font escapes in all three roff forms: one letter (\fB, \fR), two characters after
    // "(" and a name in brackets.
    page.replace(QRegularExpression(QStringLiteral(R"(\\f(?:[BIRP]|\(..|\[[^\]]*\]))")), QString());
    // "\-" and "\(hy" are the roff spellings of a hyphen, so both become "-". The zero-width "\&"
    // is dropped.
    page.replace(QLatin1String("\\-"), QLatin1String("-"));
    page.replace(QLatin1String("\\(hy"), QLatin1String("-"));
    page.replace(QLatin1String("\\&"), QString());
    return page;
}

// Looks for `option` as a whole word; the option text is escaped so it matches literally.
bool Names_Option(const QString& text, const QString& option)
{
    // Whole words only: "--port" is not named by "--port-name".
    const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9-])") + QRegularExpression::escape(option)
                                  + QStringLiteral("(?![A-Za-z0-9-])"));
    return text.contains(word);
}

} // namespace

TEST(Man_Page, Help_Options_Are_Read_From_Qt_Help)
{
    const QString help = QStringLiteral(
        "Usage: P [options] [B.cfg]\n"
        "Does things.\n"
        "\n"
        "Options:\n"
        "  --demo                     Connect to a simulated ECU; not --bogus.\n"
        "  --port <P>                 With --backup: the port, long text\n"
        "                             -- --wrapped onto a second line.\n"
        "  -h, --help                 Displays help.\n"
        "\n"
        "Arguments:\n"
        "  B.cfg                      With --diff: the second file.\n");
    // Names come back in order of appearance. The "--backup" and "--diff" inside descriptions, and
    // the "B.cfg" argument, are left out.
    EXPECT_EQ(Help_Options(help), (QStringList{"--demo", "--port", "-h", "--help"}));
    // Roff spells "--port" as "\-\-port" inside font changes.
    const QString roff = QStringLiteral("\\fB\\-\\-port\\fR <P>");
    // Unstripped, the page holds "\-\-port", which is not "--port".
    EXPECT_FALSE(Names_Option(roff, "--port"));
    EXPECT_TRUE(Names_Option(Plain_Roff(roff), "--port"));
    EXPECT_FALSE(Names_Option(Plain_Roff(QStringLiteral(".B \\-\\-port\\-name")), "--port"));
    EXPECT_FALSE(Names_Option(Plain_Roff(QStringLiteral("\\-\\-ports")), "--port"));
}

TEST(Man_Page, Each_Program_Has_A_Page_Naming_Every_Option_Of_Its_Help)
{
#ifndef QUOREL_MAN_DIR
    // Without `QUOREL_MAN_DIR`, no pages were built to check, so the test is skipped.
    GTEST_SKIP() << "built without manual pages (QUOREL_MAN_PAGES)";
#else
    for (const char* program_name : Programs) {
        SCOPED_TRACE(program_name);
        const QString program = QString::fromLatin1(program_name);
        const Run_Result help_run = Run_Process(QStringLiteral(QUOREL_BINARY_DIR "/") + program, {"--help"});
        ASSERT_TRUE(help_run.finished);
        ASSERT_EQ(help_run.exit_code, 0);
        const QStringList options = Help_Options(QString::fromUtf8(help_run.output));
        // Every Qt help lists `--help`. Finding it shows the parser read the real output before
        // that output is used to judge the page.
        ASSERT_TRUE(options.contains("--help")) << help_run.output.toStdString();

        const QString page_file = QStringLiteral(QUOREL_MAN_DIR "/") + program + QStringLiteral(".1");
        const QByteArray page = Read_All(page_file);
        // An absent page is caught here, before an empty text would fail every option check one by
        // one.
        ASSERT_NE(page, QByteArray("<missing>")) << page_file.toStdString();
        const QString text = Plain_Roff(QString::fromUtf8(page));
        for (const QString& option : options)
            EXPECT_TRUE(Names_Option(text, option)) << option.toStdString() << " missing in " << page_file.toStdString();

        // Section 1, the program's version in the footer, a NAME line that
        // says what the program is, and the sections added for installers.
        const QString title = QStringLiteral(".TH ") + program.toUpper() + QStringLiteral(" \"1\" ");
        EXPECT_TRUE(text.contains(title)) << page.left(400).toStdString();
        EXPECT_TRUE(text.contains(program + QLatin1Char(' ') + QLatin1String(Program_Info::Version)));
        // The program name goes into the pattern as it stands. The NAME line must read "program -
        // description", and the description must not contain "manual page for".
        const QRegularExpression name_line(QStringLiteral("\\.SH NAME\\n") + program + QStringLiteral(" - (.+)\\n"));
        const QRegularExpressionMatch name = name_line.match(text);
        ASSERT_TRUE(name.hasMatch()) << page.left(600).toStdString();
        EXPECT_FALSE(name.captured(1).contains("manual page for")) << name.captured(1).toStdString();
        for (const char* section : {".SH SYNOPSIS", ".SH DESCRIPTION", ".SH FILES", ".SH \"SEE ALSO\""})
            EXPECT_TRUE(text.contains(QLatin1String(section))) << section;
        for (const char* other : Programs) {
            if (program != QLatin1String(other)) {
                // Each other program must be cross-referenced as ".BR name (1)".
                EXPECT_TRUE(text.contains(QStringLiteral(".BR ") + QLatin1String(other) + QStringLiteral(" (1)")))
                    << "SEE ALSO " << other;
            }
        }

        // The installed copy: gzip without a name or time stamp (gzip -n),
        // the same page inside.
        const QByteArray packed = Read_All(page_file + QStringLiteral(".gz"));
        // A gzip header is 10 bytes, so anything shorter cannot be checked.
        ASSERT_GE(packed.size(), 10);
        // Bytes 0 and 1 must be the gzip magic 1f 8b.
        EXPECT_EQ(quint8(packed[0]), 0x1f);
        EXPECT_EQ(quint8(packed[1]), 0x8b);
        // Byte 3 holds the header flags. Bit 0x08 would mean a file name follows the header.
        EXPECT_EQ(quint8(packed[3]) & 0x08, 0) << "file name stored";
        // Bytes 4 to 7 are the modification time, which must be all zero.
        EXPECT_EQ(packed.mid(4, 4), QByteArray(4, '\0')) << "time stamp stored";
        // The packed bytes go to gzip on stdin, and the unpacked page comes back on stdout.
        const Run_Result unpacked = Run_Process(QStringLiteral("gzip"), {"-dc"}, packed);
        ASSERT_TRUE(unpacked.finished);
        EXPECT_EQ(unpacked.exit_code, 0);
        // The check compares bytes, so the unpacked page must equal the plain `.1` file exactly.
        EXPECT_TRUE(unpacked.output == page) << "the gzipped page is another page";
    }
#endif
}
