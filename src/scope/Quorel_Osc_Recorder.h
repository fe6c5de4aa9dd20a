#pragma once

#include "core/Quorel_Timer.h"
#include "scope/Quorel_Osc_Sample.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Writes a recording as it runs: samples are buffered and appended to the
// end of the file at least once a second (and whenever 100 are waiting),
// on stop, on a lost link and at exit, so a crash or a power cut loses at
// most the last second. The file is opened for each append and closed
// again; appending never shortens what the file held.
class Osc_Recorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int Flush_Ms = 1000;
    static constexpr int Block_Samples = 100;

    explicit Osc_Recorder(Quorel_Clock& clock, QObject* parent = nullptr);
    ~Osc_Recorder() override;

    // Starts writing into path: a new file (an old one is deleted) or
    // after the samples an existing file holds. False with the system's
    // text when the file cannot be made or opened.
    bool Begin(const QString& path, bool append);
    // Buffers one sample (only while begun).
    void Record_Sample(const Osc_Sample& sample);
    // Appends what is buffered. On a failure (disk full, folder read-only,
    // file full) the recording ends: Failed() says why, the file keeps the
    // samples written before.
    bool Flush();
    // Writes the rest and stops.
    void End();

    bool Active() const { return active_; }
    QString Path() const { return path_; }
    int Buffered() const { return int(buffer_.size() / Osc_Sample::Bytes); }
    qint64 Samples_Written() const { return written_; }
    QString Error() const { return error_; }

    Quorel_Timer Timer_OSC_Flush;

Q_SIGNALS:
    // The recording ended on an error; text is the system's or "full".
    void Failed(const QString& text, bool file_full);
    // Once a second while recording, after the buffer was written.
    void Flushed();
    // Another whole block of 100 samples reached the file.
    void Block_Written();

private:
    void Fail(const QString& text, bool file_full);

    QString path_;
    QByteArray buffer_;
    bool active_ = false;
    qint64 written_ = 0;
    QString error_;
};
