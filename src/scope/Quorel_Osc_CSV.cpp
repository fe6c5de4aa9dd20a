#include "scope/Quorel_Osc_CSV.h"

#include "scope/Quorel_Osc_File.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace {

// Rows converted at a time: the memory an export needs does not grow with
// the recording.
constexpr qint64 Rows_Per_Block = 4096;

QByteArray Header(size_t files)
{
    QByteArray out = "Time (s)";
    for (size_t f = 0; f < files; ++f)
        for (int c = 0; c < Osc_Channel_Count; ++c) {
            const Osc_Channel_Info& info = Channel_Info(c);
            out += ',';
            if (files > 1)
                out += QByteArray::number(qulonglong(f + 1)) + ' ';
            out += QByteArray(info.Name) + " (" + QString::fromUtf8(info.Unit).toUtf8() + ')';
        }
    out += "\r\n";
    return out;
}

// Rows first .. first + count - 1; windows[f] holds file f's samples from
// row `first` on (fewer past its end).
void Append_Rows(QByteArray& out, qint64 first, qint64 count, const std::vector<std::vector<Osc_Sample>>& windows)
{
    for (qint64 i = 0; i < count; ++i) {
        out += QByteArray::number(double(first + i) * Osc_Sample_Period_Ms / 1000.0, 'f', 3);
        for (const std::vector<Osc_Sample>& samples : windows)
            for (int c = 0; c < Osc_Channel_Count; ++c) {
                out += ',';
                if (i < qint64(samples.size()))
                    out += Channel_Text(c, samples[size_t(i)], true).toLatin1();
            }
        out += "\r\n";
    }
}

bool Write_All(QIODevice& out, const QString& out_name, const QByteArray& bytes, QString* error)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        // After a short write the next one either goes on or fails with the
        // system's reason (a full disk, a size limit).
        const qint64 count = out.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            *error = out_name + QStringLiteral(": ") + out.errorString();
            return false;
        }
        written += count;
    }
    return true;
}

struct Opened_Recordings
{
    std::vector<std::unique_ptr<QFile>> Files;
    qint64 Rows = 0;
};

// Opens one or two recordings for reading; false with the reason.
bool Open_Recordings(const QStringList& osc_paths, Opened_Recordings& opened, QString* error)
{
    for (const QString& path : osc_paths) {
        const Osc_File_Info info = Osc_Inspect(path);
        if (!info.Opened) {
            *error = path + QStringLiteral(": ") + info.Error;
            return false;
        }
        if (info.Full()) {
            *error = path + QStringLiteral(": file is full");
            return false;
        }
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            *error = path + QStringLiteral(": ") + file->errorString();
            return false;
        }
        opened.Rows = std::max(opened.Rows, info.Samples);
        opened.Files.push_back(std::move(file));
    }
    return true;
}

// The whole text, block by block, into out.
bool Write_CSV(Opened_Recordings& in, QIODevice& out, const QString& out_name, QString* error)
{
    if (!Write_All(out, out_name, Header(in.Files.size()), error))
        return false;
    std::vector<std::vector<Osc_Sample>> windows(in.Files.size());
    QByteArray block;
    for (qint64 first = 0; first < in.Rows; first += Rows_Per_Block) {
        const qint64 count = std::min(Rows_Per_Block, in.Rows - first);
        for (size_t f = 0; f < in.Files.size(); ++f) {
            QString why;
            if (!Osc_Read_Window(*in.Files[f], first, count, windows[f], &why)) {
                *error = in.Files[f]->fileName() + QStringLiteral(": ") + why;
                return false;
            }
        }
        block.clear();
        Append_Rows(block, first, count, windows);
        if (!Write_All(out, out_name, block, error))
            return false;
    }
    return true;
}

} // namespace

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
    Opened_Recordings in;
    if (!Open_Recordings(osc_paths, in, error))
        return {};
    QByteArray text;
    QBuffer out(&text);
    out.open(QIODevice::WriteOnly);
    if (!Write_CSV(in, out, QString(), error))
        return {};
    return text;
}

QByteArray Osc_CSV_Text(const std::vector<std::vector<Osc_Sample>>& files)
{
    qint64 rows = 0;
    for (const std::vector<Osc_Sample>& samples : files)
        rows = std::max<qint64>(rows, qint64(samples.size()));
    QByteArray out = Header(files.size());
    Append_Rows(out, 0, rows, files);
    return out;
}

Osc_CSV_Result Osc_Export_CSV(const QStringList& osc_paths, const QString& out_path)
{
    Osc_CSV_Result result;
    if (osc_paths.isEmpty() || osc_paths.size() > 2) {
        result.Error = QStringLiteral("one or two recordings are exported");
        return result;
    }
    Opened_Recordings in;
    if (!Open_Recordings(osc_paths, in, &result.Error))
        return result;
    // Written beside the target and renamed over it at the end: an old file
    // stays as it was when anything fails.
    QSaveFile out(out_path);
    // Unbuffered: a write that stops short shows here, not lost in the
    // flush of the commit.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.Error = out_path + QStringLiteral(": ") + out.errorString();
        return result;
    }
    if (!Write_CSV(in, out, out_path, &result.Error)) {
        out.cancelWriting();
        return result;
    }
    if (!out.commit()) {
        result.Error = out_path + QStringLiteral(": ") + out.errorString();
        return result;
    }
    result.Ok = true;
    result.Rows = in.Rows;
    return result;
}
