#include "CloseSignals.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

sigset_t closeSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// Signals are taken synchronously by sigwait, so nothing here runs in a
// signal handler and the ordinary calls are safe.
void waitForSignals(HWND window) {
    const sigset_t set = closeSignals();
    int signal = 0;
    if (sigwait(&set, &signal) != 0)
        return;
    WinPostMsg(window, WM_CLOSE, MPVOID, MPVOID);
    if (sigwait(&set, &signal) != 0)
        return;
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
}

} // namespace

void holdCloseSignals() {
    const sigset_t set = closeSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void closeOnSignals(HWND window) {
    std::thread(waitForSignals, window).detach();
}
