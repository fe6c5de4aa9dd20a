/*
 * Builds the paths of the per-tab help PDFs and the model diagram pictures from a folder, a tab
 * and a language, and opens a help document through an open function passed in by the caller.
 * Open_Help_Document checks that the file exists before calling that function, so the result tells
 * a missing file from a failed open, and Help_Failure_Text turns that result into a message naming
 * the file. Qt_File_Filter converts a pipe-separated filter into Qt's dialog form.
 */
#include "app/Quorel_Help_Files.h"

#include "language/Quorel_Text.h"

#include <QDir>
#include <QFileInfo>

QString Language_Prefix(const QString& language) { return language.left(3); }

QString Help_Document_Path(const QString& help_folder, Tab_Id tab, const QString& language)
{
    // Example: the third tab and "English" give help_folder + "/F3_Eng.pdf"; the AutoCalibration
    // tab adds "-1" after its number.
    return help_folder + QStringLiteral("/F") + QString::number(Tab_Index(tab) + 1)
           + (tab == Tab_Id::AutoCalibration ? QStringLiteral("-1") : QString())
           + QChar('_') + Language_Prefix(language) + QStringLiteral(".pdf");
}

Help_Failure Open_Help_Document(const QString& path, const std::function<bool(const QUrl&)>& open_url)
{
    if (!QFileInfo(path).isFile())
        return Help_Failure::Missing;
    // An empty open function also counts as Not_Opened.
    if (!open_url || !open_url(QUrl::fromLocalFile(path)))
        return Help_Failure::Not_Opened;
    return Help_Failure::None;
}

QString Help_Failure_Text(Help_Failure failure, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (failure) {
    case Help_Failure::Missing: return Text(QStringLiteral("Error_Help_Missing")).arg(shown);
    case Help_Failure::Not_Opened: return Text(QStringLiteral("Error_Help_Not_Opened")).arg(shown);
    case Help_Failure::None: break;
    }
    return QString();
}

QStringList Diagram_Candidates(const QString& language_folder, const QString& model, const QString& language)
{
    const QString base = language_folder + QChar('/') + model;
    return {base + QChar('_') + Language_Prefix(language) + QStringLiteral(".jpg"), base + QStringLiteral("_Eng.jpg")};
}

QString Qt_File_Filter(const QString& pipe_filter)
{
    const QStringList parts = pipe_filter.split(QChar('|'));
    QStringList filters;
    // Reads description and mask in pairs; a description left over at the end without a mask is
    // dropped. For example "All files|*.*" gives "All files (*)", and "A|*.a;*.b" gives "A (*.a
    // *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts);
        for (QString& mask : masks)
            if (mask.trimmed() == QLatin1String("*.*"))
                mask = QStringLiteral("*");
        filters << parts[i] + QStringLiteral(" (") + masks.join(QChar(' ')) + QChar(')');
    }
    return filters.join(QStringLiteral(";;"));
}
