#include "scope/Quorel_Osc_CSV.h"

#include "core/Quorel_Atomic_Save.h"
#include "scope/Quorel_Osc_File.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

QString Osc_CSV_Name(const QString& osc_path)
{
    const QFileInfo info(osc_path);
    const QString base = info.suffix().compare(QLatin1String("osc"), Qt::CaseInsensitive) == 0
                             ? info.completeBaseName()
                             : info.fileName();
    return info.dir().filePath(base + QStringLiteral(".csv"));
}

QByteArray Osc_CSV_Text(const QStringList& osc_paths, QString* error)
{
    std::vector<std::vector<Osc_Sample>> files;
    qint64 rows = 0;
    for (const QString& path : osc_paths) {
        const Osc_File_Info info = Osc_Inspect(path);
        if (!info.Opened) {
            *error = path + QStringLiteral(": ") + info.Error;
            return {};
        }
        if (info.Full()) {
            *error = path + QStringLiteral(": file is full");
            return {};
        }
        std::vector<Osc_Sample> samples;
        QString why;
        if (!Osc_Read_Window(path, 0, info.Samples, samples, &why)) {
            *error = path + QStringLiteral(": ") + why;
            return {};
        }
        rows = std::max<qint64>(rows, qint64(samples.size()));
        files.push_back(std::move(samples));
    }

    QByteArray out;
    out.reserve(int(std::min<qint64>(rows * 64 * qint64(files.size()) + 256, 1 << 30)));
    out += "Time (s)";
    for (size_t f = 0; f < files.size(); ++f)
        for (int c = 0; c < Osc_Channel_Count; ++c) {
            const Osc_Channel_Info& info = Channel_Info(c);
            out += ',';
            if (files.size() > 1)
                out += QByteArray::number(qulonglong(f + 1)) + ' ';
            out += QByteArray(info.Name) + " (" + QString::fromUtf8(info.Unit).toUtf8() + ')';
        }
    out += "\r\n";
    for (qint64 r = 0; r < rows; ++r) {
        out += QByteArray::number(double(r) * Osc_Sample_Period_Ms / 1000.0, 'f', 3);
        for (const std::vector<Osc_Sample>& samples : files)
            for (int c = 0; c < Osc_Channel_Count; ++c) {
                out += ',';
                if (r < qint64(samples.size()))
                    out += Channel_Text(c, samples[size_t(r)], true).toLatin1();
            }
        out += "\r\n";
    }
    return out;
}

Osc_CSV_Result Osc_Export_CSV(const QStringList& osc_paths, const QString& out_path)
{
    Osc_CSV_Result result;
    if (osc_paths.isEmpty() || osc_paths.size() > 2) {
        result.Error = QStringLiteral("one or two recordings are exported");
        return result;
    }
    const QByteArray text = Osc_CSV_Text(osc_paths, &result.Error);
    if (!result.Error.isEmpty())
        return result;
    const Atomic_Save_Result saved = Atomic_Save(out_path, text);
    if (!saved.Ok) {
        result.Error = out_path + QStringLiteral(": ") + saved.Error;
        return result;
    }
    result.Ok = true;
    result.Rows = text.count('\n') - 1;
    return result;
}
