#include "files/Quorel_CFG_History.h"

#include "config/Quorel_Car_Num_File.h"
#include "core/Quorel_Atomic_Save.h"
#include "files/Quorel_CFG_Names.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// Copies of one car in one minute beyond this are not made.
constexpr int Max_Copies_A_Minute = 99;

// Creates a folder when missing; the system's text when that fails.
QString Make_Folder(const QString& path)
{
    std::error_code code;
    const std::filesystem::path folder(path.toStdString());
    std::filesystem::create_directory(folder, code);
    if (!code && std::filesystem::is_directory(folder, code))
        return QString();
    if (!code)
        code = std::make_error_code(std::errc::not_a_directory);
    return path + QStringLiteral(": ") + QString::fromStdString(code.message());
}

}   // namespace

QString History_Copy_Path(const QString& folder, const QString& file_name, const QDateTime& now)
{
    // The base name as a car number makes it: never a path of its own.
    const QString car = Car_Num_File_Stem(Strip_Extension(file_name));
    return folder + QLatin1Char('/') + QLatin1String(History_Folder_Name) + QLatin1Char('/') + car + QLatin1Char('/') +
           now.toString(QStringLiteral("yyyy.MM")) + QLatin1Char('/') +
           now.toString(QStringLiteral("dd_HH.mm.")) + QStringLiteral("cfg");
}

QString History_Copy_Path(const QString& folder, const QString& file_name, const QDateTime& now, int n)
{
    QString path = History_Copy_Path(folder, file_name, now);
    if (n > 1)
        path.insert(path.size() - 3, QString::number(n) + QLatin1Char('.'));
    return path;
}

History_Result History_Copy(const QString& folder, const QString& file_name, const QByteArray& bytes,
                            const QDateTime& now, History_Copies_Made* made)
{
    History_Result result;
    const QString first = History_Copy_Path(folder, file_name, now);
    const QString month = QFileInfo(first).path();
    const QString car = QFileInfo(month).path();
    const QString root = QFileInfo(car).path();
    for (const QString& level : {root, car, month}) {
        result.Error = Make_Folder(level);
        if (!result.Error.isEmpty())
            return result;
    }
    // This station's own copy of the minute is replaced by its later save.
    if (made && made->contains(first)) {
        result.Path = made->value(first);
        result.Ok = Atomic_Save(result.Path, bytes).Ok;
        return result;
    }
    // Any other copy stays: the next free number of the minute.
    for (int n = 1; n <= Max_Copies_A_Minute; ++n) {
        const QString path = History_Copy_Path(folder, file_name, now, n);
        const Atomic_Create_Result created = Atomic_Create(path, bytes);
        if (created.Ok) {
            if (made)
                made->insert(first, path);
            result.Path = path;
            result.Ok = true;
            return result;
        }
        if (!created.Exists)
            break;
        // The same save is there already (saved twice unchanged).
        QFile there(path);
        if (there.open(QIODevice::ReadOnly) && there.size() == bytes.size() && there.readAll() == bytes) {
            result.Path = path;
            result.Ok = true;
            return result;
        }
    }
    result.Path = first;
    return result;
}
