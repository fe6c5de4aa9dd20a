#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

// Reads a program's command line before any application object exists, so
// that --help, --version and headless options work without a display.
// Returns the exit status when the program is to end here: 0 after --help or
// --version (printed on stdout), 2 after a usage error (printed on stderr).
// The parser must already hold the program's options; --help is added here,
// and --version unless `version` is empty (a program whose --version means
// something else). A window program (`window_options`) also accepts the
// toolkit's own options (-platform, -style, -display ...), which the
// application object takes later. More than `max_positional` plain
// arguments are a usage error.
std::optional<int> Read_Command_Line(QCommandLineParser& parser, const QStringList& arguments,
                                     const QString& program, const QString& version, bool window_options,
                                     int max_positional = 0);

// A usage error on stderr, with the hint to --help; returns the exit status 2.
int Usage_Error(const QString& program, const QString& text);

// Whether the option "--name" (or "--name=value") is on the line, before
// anything parses it: a headless option decides early that no window comes.
bool Option_Asked(const QStringList& arguments, const QString& name);

// The line of a headless option, parsed by a parser that holds that
// command's options; --help is added here. Returns the exit status 2 after a
// usage error, and nullopt otherwise; `help` tells that --help was asked,
// which the program's own help answers.
std::optional<int> Parse_Headless_Line(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& program, bool& help);

// argv as the parser takes it.
QStringList Command_Line_Arguments(int argc, char** argv);
