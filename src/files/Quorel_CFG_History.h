#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

// Dated copies of saved configuration files, below the configuration folder:
// "History" / car (the file's base name) / "yyyy.MM" / "dd_hh.mm.cfg".
// One copy per car, day and minute and station: a later save in the same
// minute replaces this station's own copy, never one another station (or
// an earlier run) made; that copy stays and the new one is named
// "dd_hh.mm.2.cfg" (".3", ... after it).

// The copy's path for a file saved at `now`.
QString History_Copy_Path(const QString& folder, const QString& file_name, const QDateTime& now);
// The n-th copy of the same minute (n from 2): "dd_hh.mm.n.cfg".
QString History_Copy_Path(const QString& folder, const QString& file_name, const QDateTime& now, int n);

// The copies one station made in this run: per copy name, the file it wrote.
using History_Copies_Made = QHash<QString, QString>;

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
// station replaced the file since. The copy is written atomically. `made`
// holds this station's copies: only those are replaced.
History_Result History_Copy(const QString& folder, const QString& file_name, const QByteArray& bytes,
                            const QDateTime& now, History_Copies_Made* made = nullptr);
