#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

#include <optional>

// `QuorelGAS --backup FILE.cfg [--port P]` and `--restore FILE.cfg
// [--port P]`: the ECU's whole configuration with its map and correction
// tables into a configuration file, or from one into the ECU, read back
// and checked value by value; without a window. Progress goes to stderr.
// Exit 0 on success, 1 when the ECU, the port or the file fails (the
// reason on stderr), 2 on bad usage.
QList<QCommandLineOption> Backup_Options();
// Nothing when the command line asks for neither; else the exit status.
// argc and argv are the application object's.
std::optional<int> Run_Backup_Command(const QStringList& arguments, const QString& program, int& argc, char** argv);
