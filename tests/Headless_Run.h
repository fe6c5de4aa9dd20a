#pragma once

// QuorelGAS run as from a script: no window system at all (no display
// variables), in the given folder, with its exit status and output.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace {

struct Headless_Run
{
    bool finished = false;
    int exit_code = -1;
    QString output;
    QString errors;
};

inline Headless_Run Run_Headless(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QUOREL_BINARY_DIR "/QuorelGAS", arguments);
    Headless_Run run;
    run.finished = process.waitForFinished(30000);
    if (!run.finished)
        process.kill();
    run.exit_code = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace
