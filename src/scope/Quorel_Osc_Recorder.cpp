#include "scope/Quorel_Osc_Recorder.h"

#include "scope/Quorel_Osc_File.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

Osc_Recorder::Osc_Recorder(Quorel_Clock& clock, QObject* parent)
    : QObject(parent), Timer_OSC_Flush(clock, QStringLiteral("Timer_OSC_Flush"), Flush_Ms, false, this)
{
    Timer_OSC_Flush.Set_Handler([this]() {
        if (Flush())
            Q_EMIT Flushed();
    });
}

Osc_Recorder::~Osc_Recorder()
{
    End();
    Timer_OSC_Flush.Set_Handler(nullptr);
}

bool Osc_Recorder::Begin(const QString& path, bool append)
{
    End();
    error_.clear();
    QFile file(path);
    if (!append && file.exists() && !file.remove()) {
        error_ = file.errorString();
        return false;
    }
    if (!file.open(QIODevice::ReadWrite)) {
        error_ = file.errorString();
        return false;
    }
    // An incomplete last sample (a file cut short) is no sample to any
    // reader; new samples start on a whole sample.
    const qint64 tail = file.size() % Osc_Sample::Bytes;
    if (tail && !file.resize(file.size() - tail)) {
        error_ = file.errorString();
        return false;
    }
    file.close();
    path_ = path;
    buffer_.clear();
    written_ = 0;
    active_ = true;
    Timer_OSC_Flush.Set_Enabled(true);
    return true;
}

void Osc_Recorder::Record_Sample(const Osc_Sample& sample)
{
    if (!active_)
        return;
    buffer_.append(sample.To_Bytes());
    if (Buffered() >= Block_Samples)
        Flush();
}

bool Osc_Recorder::Flush()
{
    if (!active_)
        return false;
    if (buffer_.isEmpty())
        return true;
    QFile file(path_);
    // Appending: what the file holds stays; a file that vanished is made anew.
    // Unbuffered: what the system refused is not kept back to be written
    // later, and the file can be cut back to where it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        Fail(file.errorString(), false);
        return false;
    }
    const qint64 before = file.size();
    if (before / 2 >= Osc_Max_Words) {
        file.close();
        Fail(QString(), true);
        return false;
    }
    const qint64 wrote = file.write(buffer_);
    bool ok = wrote == buffer_.size() && file.flush();
    QString why = ok ? QString() : file.errorString();
    if (ok && ::fdatasync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        ok = false;
        why = QString::fromLocal8Bit(strerror(errno));
    }
    if (!ok) {
        // Back to the samples that were whole before this append.
        if (::ftruncate(file.handle(), before) != 0)
            file.resize(before);
        file.close();
        Fail(why, false);
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        Fail(file.errorString(), false);
        return false;
    }
    const qint64 blocks_before = written_ / Block_Samples;
    written_ += buffer_.size() / Osc_Sample::Bytes;
    buffer_.clear();
    if (written_ / Block_Samples > blocks_before)
        Q_EMIT Block_Written();
    return true;
}

void Osc_Recorder::End()
{
    if (!active_)
        return;
    Flush();
    active_ = false;
    buffer_.clear();
    Timer_OSC_Flush.Set_Enabled(false);
}

void Osc_Recorder::Fail(const QString& text, bool file_full)
{
    error_ = text;
    active_ = false;
    buffer_.clear();
    Timer_OSC_Flush.Set_Enabled(false);
    Q_EMIT Failed(text, file_full);
}
