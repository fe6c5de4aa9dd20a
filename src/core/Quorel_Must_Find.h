#pragma once

#include <QObject>
#include <QString>

// A control that one part reaches on another part's page by its object name.
// A name that finds nothing (a renamed or removed control) is a programming
// error, found the first time the program (or any test of it) is put
// together, as a second owner of a slot is: never a lookup that silently
// does nothing.
template <class T> T* Must_Find(const QObject* root, const QString& name)
{
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found)
        qFatal("Control not found: %s", qPrintable(name));
    return found;
}

template <class T> T* Must_Find(const QObject* root, const char* name)
{
    return Must_Find<T>(root, QLatin1String(name));
}
