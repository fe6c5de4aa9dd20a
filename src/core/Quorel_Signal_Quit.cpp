/*
 * Carries SIGINT and SIGTERM into the event loop through one process-wide pipe: the handler only
 * writes a byte, and a notifier on the read end drains every byte and calls on_signal_ once.
 */
#include "core/Quorel_Signal_Quit.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};

void On_Signal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &c, 1);
}

void Set_Handler(void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

Signal_Quit::Signal_Quit(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal))
{
    // An open pipe means another instance is active, so this one installs nothing; the
    // non-blocking ends keep the handler from ever blocking.
    if (signal_pipe[0] >= 0 || ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signal_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this]() {
        char c;
        while (::read(signal_pipe[0], &c, 1) > 0) {
        }
        if (on_signal_)
            on_signal_();
    });
    Set_Handler(On_Signal);
}

Signal_Quit::~Signal_Quit()
{
    if (!notifier_)
        return;
    // Default handling returns before the pipe closes, so no handler writes into a closed
    // descriptor; the reset to -1 lets a later instance install again.
    Set_Handler(SIG_DFL);
    notifier_.reset();
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}
