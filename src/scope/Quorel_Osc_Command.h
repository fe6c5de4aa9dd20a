#pragma once

#include <QCommandLineOption>
#include <QStringList>

#include <optional>

// `QuorelGAS --export-csv FILE.osc [OUT.csv]`: a recording to CSV with no
// window and no display.
QCommandLineOption Osc_Export_Option();
// The text --help shows for the optional output name.
void Add_Osc_Export_Help(class QCommandLineParser& parser);
// Nothing when the command line asks for no export; else the exit status
// after the export: 0 written, 1 failed, 2 bad usage (told on stderr).
std::optional<int> Run_Osc_Export_Command(const QStringList& arguments, const QString& program);
