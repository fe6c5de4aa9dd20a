#pragma once

#include <QCommandLineOption>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// `QuorelGAS --report FILE.cfg OUT.pdf`: the installation report of a car's
// configuration file as a PDF, with no window and no display. The texts and
// the workshop come from the program folder's settings and language file.
QCommandLineOption Report_Option();
// The text --help shows for the PDF's name.
void Add_Report_Help(QCommandLineParser& parser);
// Nothing when the command line asks for no report; else the exit status:
// 0 written, 1 failed (the reason on stderr, nothing written), 2 bad usage.
// program_name: the executable's name, which names the settings file.
std::optional<int> Run_Report_Command(const QStringList& arguments, const QString& program,
                                      const QString& program_name, int& argc, char** argv);
