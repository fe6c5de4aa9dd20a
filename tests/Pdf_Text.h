#pragma once

// A PDF read back with poppler-utils (scripts/setup.sh installs them for
// the tests): its text in reading order and its number of pages.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The tool's output, empty with a test failure when the tool is missing or
// fails.
inline QString Poppler_Output(const QString& tool, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is missing: scripts/setup.sh installs poppler-utils for the tests";
        return QString();
    }
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text, page after page (form feeds between them).
inline QString Pdf_Text(const QString& path) { return Poppler_Output("pdftotext", {"-enc", "UTF-8", path, "-"}); }

// The text of one page, 1 first.
inline QString Pdf_Page_Text(const QString& path, int page)
{
    const QString n = QString::number(page);
    return Poppler_Output("pdftotext", {"-enc", "UTF-8", "-f", n, "-l", n, path, "-"});
}

// The number of pages pdfinfo finds, 0 when it finds none.
inline int Pdf_Pages(const QString& path)
{
    const QRegularExpressionMatch m =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(Poppler_Output("pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// pdftotext joins words with single blanks and breaks lines anywhere.
inline QString Flat(const QString& text) { return text.simplified(); }

} // namespace
