#pragma once

#include <QString>
#include <QStringList>

// The update list program name + ".upd" in the program folder: one file name
// a line. Each named file is replaced by its waiting "_tmp" copy in the
// folder that its extension selects.

// Where a file of an update list lives, relative to the program folder: ""
// (the program folder itself), "Language", "Config", "Help" or "HEX".
// The extension is compared exactly: ".PDF" is not ".pdf".
QString Update_Target_Folder(const QString& extension);

// One line of an update list taken apart. A line that names a folder, holds
// "/", "\\" or "..", or is blank gives no entry (valid = false).
struct Update_Entry
{
    bool valid = false;
    QString folder;        // relative to the program folder, see above
    QString target;        // file name that is replaced
    QStringList waiting;   // names of the replacement, first found wins
};
Update_Entry Parse_Update_Line(const QString& line);

// What became of one line.
struct Update_Result
{
    enum class Outcome { Ignored, No_Replacement, Replaced, Failed };
    QString line;
    Outcome outcome = Outcome::Ignored;
    QString target_path;   // set for every valid line
};

// Applies the update list of a program: for every line whose replacement
// exists, the replacement is renamed over the target in one step, so the old
// file stays until the new one has its name. Nothing outside the program
// folder is read or changed. Returns one result a line of the list (none
// when the list is missing).
QList<Update_Result> Apply_Updates(const QString& program_folder, const QString& program);

// The rename itself; tests replace it to make it fail.
using Update_Rename = bool (*)(const QString& from, const QString& to);
QList<Update_Result> Apply_Updates(const QString& program_folder, const QString& program, Update_Rename rename);
