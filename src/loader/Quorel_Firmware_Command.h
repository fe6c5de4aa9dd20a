#pragma once

#include <QStringList>

#include <optional>

class QCommandLineParser;

// `QuorelGAS --check-firmware FILE.hex`: what the check before an upload
// finds in a firmware file (chip, version, records, the first bad record),
// without a window. Exit 0 when the file would be taken, 1 when refused,
// 2 on bad usage or a file that cannot be read.
void Add_Firmware_Check_Options(QCommandLineParser& parser);
// Nothing when the command line asks for no check; else the exit status.
std::optional<int> Run_Firmware_Check_Command(const QStringList& arguments, const QString& program);
