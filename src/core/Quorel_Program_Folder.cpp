/*
 * Decides which folder the program works in and prepares it. When the working folder holds the
 * settings file, that folder is used as it stands. Otherwise, if an installed data folder sits
 * beside the executable, a per-user folder under the XDG data home is chosen.
 * Set_Up_Program_Folder then creates its standard sub-folders and copies in each installed file
 * the user does not already have. Enter_Program_Folder does all this for the running process and
 * makes the chosen folder current.
 */
#include "core/Quorel_Program_Folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The sub-folders every program folder has.
const char* const Standard_Sub_Folders[] = {"Config", "Help", "HEX", "Language", "Oscilloscope"};

// The extension of a file name: from its last "." on, empty without one.
QString Extension_Of(const QString& file_name)
{
    const int dot = file_name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 gives a name that starts with its only dot, such as ".hidden", no extension;
    // "a.b.cfg" gives ".cfg".
    return dot > 0 ? file_name.mid(dot) : QString();
}

// Where a data file goes in the program folder, relative to it.
QString Place_Of(const QString& relative_path)
{
    // A path that has a folder keeps its place from the installed tree; a bare name is placed by
    // its extension. For example, "de.lng" becomes "Language/de.lng", and "notes.txt" stays at the
    // top.
    if (relative_path.contains(QLatin1Char('/')))
        return relative_path;
    const QString sub = Sub_Folder_For_Extension(Extension_Of(relative_path));
    return sub.isEmpty() ? relative_path : sub + QLatin1Char('/') + relative_path;
}

} // namespace

QString Installed_Data_Folder(const QString& executable_folder)
{
    if (executable_folder.isEmpty())
        return QString();
    const QString data = QDir::cleanPath(executable_folder + QLatin1Char('/') + QLatin1String(Installed_Data_Relative));
    // Empty unless the joined path is an existing directory, so a missing data folder means no
    // per-user folder.
    return QFileInfo(data).isDir() ? data : QString();
}

QString User_Data_Folder(const QString& xdg_data_home, const QString& home)
{
    // A relative value is invalid and ignored, as the base directory rules say.
    if (!xdg_data_home.isEmpty() && QDir::isAbsolutePath(xdg_data_home))
        return QDir::cleanPath(xdg_data_home);
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

Program_Folder_Place Choose_Program_Folder(const QString& working_folder, const QString& settings_file_name,
                                           const QString& executable_folder, const QString& xdg_data_home,
                                           const QString& home)
{
    Program_Folder_Place place;
    place.Folder = working_folder;
    // A settings file in the working folder marks it as the program folder, and nothing is copied
    // into it.
    if (QFileInfo(working_folder + QLatin1Char('/') + settings_file_name).isFile())
        return place;
    const QString data = Installed_Data_Folder(executable_folder);
    // Without installed data, the working folder is used even when it has no settings file.
    if (data.isEmpty())
        return place;
    place.Folder = User_Data_Folder(xdg_data_home, home) + QLatin1Char('/') + QLatin1String(Per_User_Folder_Name);
    place.Installed_Data = data;
    return place;
}

Program_Folder_Place Program_Folder_Of_Process(const QString& settings_file_name)
{
    return Choose_Program_Folder(QDir::currentPath(), settings_file_name, QCoreApplication::applicationDirPath(),
                                 qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

QString Sub_Folder_For_Extension(const QString& extension)
{
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".lng"))
        return QStringLiteral("Language");
    if (extension == QLatin1String(".cfg"))
        return QStringLiteral("Config");
    if (extension == QLatin1String(".pdf"))
        return QStringLiteral("Help");
    if (extension == QLatin1String(".hex"))
        return QStringLiteral("HEX");
    return QString();
}

Program_Folder_Setup Set_Up_Program_Folder(const QString& folder, const QString& installed_data)
{
    Program_Folder_Setup setup;
    QDir dir(folder);
    for (const char* sub : Standard_Sub_Folders) {
        // mkpath also succeeds on an existing folder; the first failure stops the loop, but the
        // writability check below still decides usability.
        if (!dir.mkpath(QLatin1String(sub))) {
            setup.Error = QStringLiteral("cannot create %1").arg(dir.filePath(QLatin1String(sub)));
            break;
        }
    }
    const QFileInfo info(folder);
    // Usable depends only on the folder itself, so Error may be set while Usable is true.
    setup.Usable = info.isDir() && info.isWritable();
    if (!setup.Usable) {
        if (setup.Error.isEmpty())
            setup.Error = QStringLiteral("cannot write into %1").arg(folder);
        return setup;
    }
    if (installed_data.isEmpty())
        return setup;

    const QDir data(installed_data);
    QStringList sources;
    QDirIterator it(installed_data, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        sources.append(data.relativeFilePath(it.next()));
    // Sorted so the copies, and the Copied list, come in a fixed order whatever the iteration
    // order is.
    sources.sort();
    for (const QString& source : sources) {
        const QString place = Place_Of(source);
        const QString target = dir.filePath(place);
        // Present in any form (also a broken link): the user's, left alone.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        const QString target_folder = QFileInfo(target).path();
        if (!QDir().mkpath(target_folder)) {
            setup.Error = QStringLiteral("cannot create %1").arg(target_folder);
            // A failed file only records its error, so a later failure overwrites an earlier one,
            // and the remaining files are still tried.
            continue;
        }
        QFile file(data.filePath(source));
        // QFile::copy refuses to overwrite an existing target, which also covers a file that
        // appears after the check above.
        if (!file.copy(target)) {
            setup.Error = QStringLiteral("cannot copy %1 to %2: %3").arg(file.fileName(), target, file.errorString());
            continue;
        }
        setup.Copied.append(place);
    }
    return setup;
}

Program_Folder_Start Enter_Program_Folder(const QString& settings_file_name)
{
    const Program_Folder_Place place = Program_Folder_Of_Process(settings_file_name);
    Program_Folder_Start start;
    start.Folder = place.Folder;
    start.Usable = true;
    // Set-up runs only for the place that Per_User() marks; any other folder is taken as usable
    // without a check.
    if (place.Per_User()) {
        const Program_Folder_Setup setup = Set_Up_Program_Folder(place.Folder, place.Installed_Data);
        start.Usable = setup.Usable;
        start.Error = setup.Error;
    }
    // Whatever the program opens by a relative name lands in its folder too.
    if (start.Usable && !QDir::setCurrent(place.Folder)) {
        start.Usable = false;
        start.Error = QStringLiteral("cannot enter %1").arg(place.Folder);
    }
    return start;
}
