#pragma once

// The system's file system behind the client archive's seam, with every
// call counted and the thread it came from noted; a gate can hold the
// listing until the test lets it go, and a folder can be made to look
// like a share that is not watched.

#include "files/Quorel_Client_File_System.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

struct Counting_File_System : Client_File_System
{
    std::shared_ptr<Client_File_System> real = Local_Client_File_System();
    std::atomic<int> lists{0}, stats{0}, opens{0}, saves{0}, watch_checks{0};
    // Calls made in the thread of the window (the test's main thread).
    std::atomic<int> in_main_thread{0};
    std::atomic<bool> watchable{true};
    std::mutex mutex;
    std::condition_variable opened;
    bool gate_open = true;

    int Calls() const { return lists + stats + opens + saves + watch_checks; }
    void Close_Gate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gate_open = false;
    }
    void Open_Gate()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            gate_open = true;
        }
        opened.notify_all();
    }
    void Count(std::atomic<int>& counter)
    {
        ++counter;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++in_main_thread;
    }

    bool List_Names(const QString& folder, QStringList& names) override
    {
        Count(lists);
        std::unique_lock<std::mutex> lock(mutex);
        // Released at the latest after ten seconds, so a failing test ends.
        opened.wait_for(lock, std::chrono::seconds(10), [this]() { return gate_open; });
        lock.unlock();
        return real->List_Names(folder, names);
    }
    bool Stat(const QString& path, Client_File_Stamp& stamp) override
    {
        Count(stats);
        return real->Stat(path, stamp);
    }
    std::unique_ptr<QIODevice> Open_Read(const QString& path) override
    {
        Count(opens);
        return real->Open_Read(path);
    }
    bool Save_Whole(const QString& path, const QByteArray& bytes) override
    {
        Count(saves);
        return real->Save_Whole(path, bytes);
    }
    bool Watchable(const QString& folder) override
    {
        Count(watch_checks);
        return watchable && real->Watchable(folder);
    }
};

}   // namespace
