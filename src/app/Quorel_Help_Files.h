#pragma once

#include "core/Quorel_Tab_Id.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// First three letters of a language name: the suffix of help documents and
// diagram pictures ("Deutsch" -> "Deu").
QString Language_Prefix(const QString& language);

// Help folder + "/F" + (place of the tab + 1) + ("-1" on the AutoCalibration
// tab) + "_" + prefix + ".pdf".
QString Help_Document_Path(const QString& help_folder, Tab_Id tab, const QString& language);

// Why a help document did not open.
enum class Help_Failure
{
    None,         // handed to the open action, which took it
    Missing,      // no such file
    Not_Opened,   // the open action failed: nothing on the desktop opens it
};

// Hands the document at path to the desktop's open action when the file
// exists.
Help_Failure Open_Help_Document(const QString& path, const std::function<bool(const QUrl&)>& open_url);

// The message window's text for a failure, naming the file, in the selected
// language; empty for Help_Failure::None.
QString Help_Failure_Text(Help_Failure failure, const QString& path);

// The installation diagram files to try, in order: the model's picture in
// the selected language, then in English.
QStringList Diagram_Candidates(const QString& language_folder, const QString& model, const QString& language);

// Turns a "description|mask|description|mask" filter into Qt's
// "description (mask);;..." form; "*.*" becomes "*".
QString Qt_File_Filter(const QString& pipe_filter);
