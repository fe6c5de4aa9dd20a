#pragma once

#include <QCommandLineOption>
#include <QStringList>

#include <optional>

// `QuorelGAS --diff A.cfg B.cfg`: the keys in which two configuration files
// differ, with both values, and no window. Exit 0 when they agree, 1 when
// they differ, 2 on bad usage or a file that cannot be read.
QCommandLineOption CFG_Diff_Option();
// The text --help shows for the second file.
void Add_CFG_Diff_Help(class QCommandLineParser& parser);
// Nothing when the command line asks for no comparison; else the exit status.
std::optional<int> Run_CFG_Diff_Command(const QStringList& arguments, const QString& program);
