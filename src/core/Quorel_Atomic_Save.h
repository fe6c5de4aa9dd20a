#pragma once

#include <QByteArray>
#include <QString>

struct Atomic_Save_Result
{
    bool Ok = false;
    QString Error;   // the system's error text when not Ok
};

// Writes bytes to path whole and atomically: into a temporary file beside
// it, then renamed over it. On any failure, a short write included, the
// temporary file is dropped and an old file at path stays as it was.
Atomic_Save_Result Atomic_Save(const QString& path, const QByteArray& bytes);

struct Atomic_Create_Result
{
    bool Ok = false;
    bool Exists = false;   // a file of that name was there: left as it was
    QString Error;
};

// As Atomic_Save, but never replaces a file: the whole file appears at path
// only when none was there, also when another process creates one at the
// same moment.
Atomic_Create_Result Atomic_Create(const QString& path, const QByteArray& bytes);
