#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Dated copies of saved configuration files, below the configuration folder:
// "History" / car (the file's base name) / "yyyy.MM" / "dd_hh.mm.cfg".
// One copy per car, day and minute; a later save in the same minute
// replaces it whole.

// The copy's path for a file saved at `now`.
QString History_Copy_Path(const QString& folder, const QString& file_name, const QDateTime& now);

struct History_Result
{
    bool Ok = false;
    // The system's text when a history folder could not be made; empty when
    // only the copy itself failed (passed over without a message).
    QString Error;
    QString Path;   // the copy
};

// Makes the copy of folder/file_name. `bytes` are what was saved: they are
// written, not read back, so a copy equals its own save even when another
// station replaced the file since. The copy is written atomically.
History_Result History_Copy(const QString& folder, const QString& file_name, const QByteArray& bytes,
                            const QDateTime& now);
