#include "files/Quorel_CFG_History.h"

#include "config/Quorel_Car_Num_File.h"
#include "core/Quorel_Atomic_Save.h"
#include "files/Quorel_CFG_Names.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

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

History_Result History_Copy(const QString& folder, const QString& file_name, const QByteArray& bytes,
                            const QDateTime& now)
{
    History_Result result;
    result.Path = History_Copy_Path(folder, file_name, now);
    const QString month = QFileInfo(result.Path).path();
    const QString car = QFileInfo(month).path();
    const QString root = QFileInfo(car).path();
    for (const QString& level : {root, car, month}) {
        result.Error = Make_Folder(level);
        if (!result.Error.isEmpty())
            return result;
    }
    result.Ok = Atomic_Save(result.Path, bytes).Ok;
    return result;
}
