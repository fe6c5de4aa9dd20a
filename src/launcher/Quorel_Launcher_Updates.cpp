#include "launcher/Quorel_Launcher_Updates.h"

#include "core/Quorel_Program_Folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace {

bool Posix_Rename(const QString& from, const QString& to)
{
    // rename() puts the new file under the old name in one step: the old
    // file is never missing, and it stays as it was when the call fails.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool Is_Regular_File(const QString& path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists_As_Non_File(const QString& path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder counts as inside the program folder when its real path (links
// followed) is the program folder or lies below it.
bool Inside(const QString& program_folder, const QString& folder)
{
    const QString root = QFileInfo(program_folder).canonicalFilePath();
    const QString path = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty())
        return false;
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// The executable of a replaced program keeps being executable.
void Keep_Executable(const QString& old_path, const QString& new_path)
{
    struct stat old_info{};
    struct stat new_info{};
    const QByteArray old_name = QFile::encodeName(old_path);
    const QByteArray new_name = QFile::encodeName(new_path);
    if (::stat(old_name.constData(), &old_info) != 0 || ::stat(new_name.constData(), &new_info) != 0)
        return;
    const mode_t exec_bits = old_info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH);
    if (exec_bits && (new_info.st_mode & exec_bits) != exec_bits)
        ::chmod(new_name.constData(), (new_info.st_mode | exec_bits) & 07777);
}

} // namespace

QString Update_Target_Folder(const QString& extension)
{
    // The same places the program folder's set-up gives its data files.
    return Sub_Folder_For_Extension(extension);
}

Update_Entry Parse_Update_Line(const QString& line)
{
    Update_Entry entry;
    const QString name = line.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")) || name.contains(QChar(0)))
        return entry;

    // The extension is the last four characters when they start with ".";
    // a name without a dot (an executable here) has none.
    QString base = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        base = name.left(dot);
        extension = name.mid(dot);
    }
    if (base.isEmpty())
        return entry;

    entry.valid = true;
    entry.folder = Update_Target_Folder(extension);
    if (extension == QLatin1String(".exe")) {
        // Programs carry no extension on this system: "X.exe" names the
        // executable X, delivered as X_tmp (or X_tmp.exe).
        entry.target = base;
        entry.waiting = {base + QStringLiteral("_tmp"), base + QStringLiteral("_tmp.exe")};
    } else {
        entry.target = name;
        entry.waiting = {base + QStringLiteral("_tmp") + extension};
    }
    return entry;
}

QList<Update_Result> Apply_Updates(const QString& program_folder, const QString& program)
{
    return Apply_Updates(program_folder, program, &Posix_Rename);
}

QList<Update_Result> Apply_Updates(const QString& program_folder, const QString& program, Update_Rename rename)
{
    QList<Update_Result> results;
    if (program.isEmpty() || program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))
        || program.contains(QLatin1String("..")))
        return results;
    QFile list(program_folder + QLatin1Char('/') + program + QStringLiteral(".upd"));
    if (!Is_Regular_File(list.fileName()) || !list.open(QIODevice::ReadOnly))
        return results;
    const QList<QByteArray> lines = list.readAll().split('\n');
    list.close();

    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (i == lines.size() - 1 && raw.trimmed().isEmpty())
            break;   // the list's final line end
        Update_Result result;
        result.line = QFile::decodeName(raw).trimmed();
        const Update_Entry entry = Parse_Update_Line(result.line);
        if (!entry.valid) {
            results.append(result);
            continue;
        }
        const QString folder =
            entry.folder.isEmpty() ? program_folder : program_folder + QLatin1Char('/') + entry.folder;
        result.target_path = folder + QLatin1Char('/') + entry.target;
        if (!Inside(program_folder, folder) || Exists_As_Non_File(result.target_path)) {
            result.outcome = Update_Result::Outcome::Ignored;
            results.append(result);
            continue;
        }
        result.outcome = Update_Result::Outcome::No_Replacement;
        for (const QString& waiting : entry.waiting) {
            const QString waiting_path = folder + QLatin1Char('/') + waiting;
            if (!Is_Regular_File(waiting_path))
                continue;
            Keep_Executable(result.target_path, waiting_path);
            result.outcome = rename(waiting_path, result.target_path) ? Update_Result::Outcome::Replaced
                                                                      : Update_Result::Outcome::Failed;
            break;
        }
        results.append(result);
    }
    return results;
}
