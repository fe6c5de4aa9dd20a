/*
 * Reads oscilloscope recordings as a flat run of fixed-size records, with sample k at byte k *
 * Osc_Sample::Bytes. Osc_Inspect sizes a file into whole samples and a leftover tail.
 * Osc_Read_Window seeks to a sample index and decodes a run of whole samples from a device, or
 * from a path by opening it first. Osc_Plausible_Count checks decoded samples against fixed
 * ranges.
 */
#include "scope/Quorel_Osc_File.h"

#include <QFile>
#include <QFileInfo>

Osc_File_Info Osc_Inspect(const QString& path)
{
    Osc_File_Info info;
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        // A path that exists but is not a regular file, such as a directory, is told apart from a
        // missing one.
        info.Error = QFileInfo::exists(path) ? QStringLiteral("Not a file") : QStringLiteral("No such file");
        return info;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        info.Error = file.errorString();
        return info;
    }
    info.Opened = true;
    info.Bytes = file.size();
    // A file of 3 * Bytes + 5 bytes gives 3 samples and a 5-byte tail.
    info.Samples = info.Bytes / Osc_Sample::Bytes;
    info.Tail_Bytes = int(info.Bytes % Osc_Sample::Bytes);
    return info;
}

bool Osc_Read_Window(QIODevice& device, qint64 first, qint64 count, std::vector<Osc_Sample>& out, QString* error)
{
    out.clear();
    // A negative start or a non-positive count gives an empty window and success.
    if (first < 0 || count <= 0)
        return true;
    const qint64 whole = device.size() / Osc_Sample::Bytes;
    // A partial last record is never read, and a start at or past the last whole sample is an
    // empty success.
    if (first >= whole)
        return true;
    // The count is cut to the samples present: 10 asked from sample 95 of 100 reads 5.
    count = std::min(count, whole - first);
    if (!device.seek(first * Osc_Sample::Bytes)) {
        if (error)
            *error = device.errorString();
        return false;
    }
    const qint64 wanted = count * Osc_Sample::Bytes;
    const QByteArray bytes = device.read(wanted);
    const qint64 got = bytes.size() / Osc_Sample::Bytes;
    out.reserve(size_t(got));
    for (qint64 i = 0; i < got; ++i)
        out.push_back(Osc_Sample::From_Bytes(bytes.constData() + i * Osc_Sample::Bytes));
    // A short read keeps the whole samples decoded and still returns false with the device's
    // reason.
    if (bytes.size() < wanted) {
        // Shorter than it was a moment ago, or a read error: what came is kept.
        if (error)
            *error = device.errorString();
        return false;
    }
    return true;
}

bool Osc_Read_Window(const QString& path, qint64 first, qint64 count, std::vector<Osc_Sample>& out, QString* error)
{
    // out is emptied even when the file cannot be opened.
    out.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return Osc_Read_Window(file, first, count, out, error);
}

int Osc_Plausible_Count(const std::vector<Osc_Sample>& samples)
{
    int n = 0;
    for (const Osc_Sample& s : samples) {
        const auto& w = s.Word;
        // A sample counts only when every listed word lies in its range; TempAUX2 must be exactly
        // zero.
        const bool ok = w[Osc_Sample::RPM] >= 0 && w[Osc_Sample::RPM] <= 8000 && w[Osc_Sample::Gas] >= 0
                        && w[Osc_Sample::Petrol] >= 0 && w[Osc_Sample::TempAUX1] >= -600
                        && w[Osc_Sample::TempAUX1] <= 2000 && w[Osc_Sample::TempAUX2] == 0
                        && w[Osc_Sample::PressInject] >= 0 && w[Osc_Sample::Power] >= 0
                        && w[Osc_Sample::Power] <= 2046 && w[Osc_Sample::Lambda] >= 0 && w[Osc_Sample::Lambda] <= 500;
        n += ok;
    }
    return n;
}
