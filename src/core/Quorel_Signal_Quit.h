#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGINT and SIGTERM delivered into the event loop: the handler only writes
// a byte into a pipe, and `on_signal` runs from the loop, so a program can
// close as its user would (settings written, devices released). One per
// process; the default handling comes back when it is destroyed.
class Signal_Quit : public QObject
{
public:
    explicit Signal_Quit(std::function<void()> on_signal, QObject* parent = nullptr);
    ~Signal_Quit() override;
    Signal_Quit(const Signal_Quit&) = delete;
    Signal_Quit& operator=(const Signal_Quit&) = delete;

    // False when the pipe could not be made; the signals then keep their
    // default handling.
    bool Installed() const { return notifier_ != nullptr; }

private:
    std::function<void()> on_signal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
