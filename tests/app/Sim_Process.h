#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// QuorelSim serving a simulated ECU on a pseudo-terminal for as long as the
// object lives; `path` is the device it printed.
struct Sim_Ecu
{
    QProcess process;
    QString path;

    explicit Sim_Ecu(const QStringList& arguments = {})
    {
        process.start(QStringLiteral(QUOREL_BINARY_DIR "/QuorelSim"), arguments);
        if (process.waitForReadyRead(10000))
            path = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~Sim_Ecu()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};
