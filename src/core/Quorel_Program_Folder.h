#pragma once

#include <QString>
#include <QStringList>

// Where a program keeps its files (settings, configuration files, history,
// recordings, language files).
//
// 1. A working folder that holds the program's settings file stays the
//    program folder (a workshop folder, the demo's folder).
// 2. Otherwise, a program that runs installed (its data lies in
//    "../share/quorelgas" beside its executable) keeps its files in the
//    user's own folder: $XDG_DATA_HOME/QuorelGAS, or
//    ~/.local/share/QuorelGAS when XDG_DATA_HOME is unset or not an
//    absolute path. That folder is set up from the installed data.
// 3. Otherwise the working folder.
// So an installed program never writes below its installation.

// Name of the per-user folder below the user's data folder.
inline constexpr const char* Per_User_Folder_Name = "QuorelGAS";
// The installed data, relative to the folder of the executable.
inline constexpr const char* Installed_Data_Relative = "../share/quorelgas";

struct Program_Folder_Place
{
    QString Folder;           // the program folder
    QString Installed_Data;   // data to set a per-user folder up from; empty otherwise
    bool Per_User() const { return !Installed_Data.isEmpty(); }
};

// The installed data folder beside executable_folder, empty when there is none.
QString Installed_Data_Folder(const QString& executable_folder);

// The user's data folder: xdg_data_home when it is an absolute path, else
// home + "/.local/share".
QString User_Data_Folder(const QString& xdg_data_home, const QString& home);

// The rule above. settings_file_name is the program's settings file
// ("QuorelGAS.ini").
Program_Folder_Place Choose_Program_Folder(const QString& working_folder, const QString& settings_file_name,
                                           const QString& executable_folder, const QString& xdg_data_home,
                                           const QString& home);

// The rule for the running process: its working folder, the folder of its
// executable and the environment. Needs the application object.
Program_Folder_Place Program_Folder_Of_Process(const QString& settings_file_name);

// The sub-folder of the program folder that a file of this extension
// belongs in: "Language" (".lng", ".jpg"), "Config" (".cfg"), "Help"
// (".pdf"), "HEX" (".hex"), or "" for the program folder itself. The
// extension is compared exactly.
QString Sub_Folder_For_Extension(const QString& extension);

struct Program_Folder_Setup
{
    bool Usable = false;   // the folder exists and can be written
    QString Error;         // what went wrong, empty when nothing did
    QStringList Copied;    // files put in place, relative to the folder
};

// Makes the folder with its sub-folders and copies in what is missing of
// the installed data: a file at the top of the data goes into the
// sub-folder its extension selects, a file in a sub-folder of the data
// keeps its place. A file already present is never replaced, so the
// user's settings, clients and recordings survive every start and every
// upgrade; a file added by an upgrade arrives at the next start.
Program_Folder_Setup Set_Up_Program_Folder(const QString& folder, const QString& installed_data);

struct Program_Folder_Start
{
    QString Folder;
    bool Usable = false;
    QString Error;   // why the folder could not be set up fully
};

// At program start: chooses the program folder by the rule above, sets up a
// per-user one, and makes it the working folder of the process.
Program_Folder_Start Enter_Program_Folder(const QString& settings_file_name);
