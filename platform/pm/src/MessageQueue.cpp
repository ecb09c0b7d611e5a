/*
 * Keeps the user-interface thread's message queue and runs the loop that feeds it. Posted messages
 * and the invalidations asked for by other threads share one mutex and one condition variable, so
 * any thread may add to them. WinGetMsg applies waiting invalidations, then hands out queued
 * messages, then makes up a WM_PAINT for an invalid window, and only then does idle work and
 * sleeps. WinDispatchMsg and WinSendMsg both end in a direct call of the window's procedure.
 */
#include "MessageQueue.h"
#include "pm/messages.h"
#include "pm/painting.h"
#include "pm/types.h"

#include "Input.h"

#include "Backend.h"
#include "Compositor.h"
#include "Painting.h"
#include "Profile.h"
#include "Script.h"
#include "Window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct Invalidation {
    HWND hwnd;
    bool whole;
    RECTL rect;
    bool includeChildren;
};

struct MessageQueue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<QMSG> messages;
    std::vector<Invalidation> invalidations;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

MessageQueue queue;

// Wakes both kinds of sleeper in waitForWork: the condition variable, and the backend's own wait
// where there is one.
void wakeUiThread() {
    queue.arrived.notify_one();
    if (windowSystem.initialised && windowSystem.backend->wake != nullptr)
        windowSystem.backend->wake();
}

void applyInvalidations() {
    std::vector<Invalidation> pending;
    {
        std::lock_guard guard(queue.lock);
        if (queue.invalidations.empty())
            return;
        // The swap empties the shared list in one short hold of the lock, so other threads can go
        // on adding while the window tree is being marked.
        pending.swap(queue.invalidations);
    }
    for (const Invalidation& i : pending)
        WinInvalidateRect(i.hwnd, i.whole ? nullptr : &i.rect, i.includeChildren);
}

bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    // WM_QUIT passes every filter, so a loop that waits for one window or one range still ends.
    if (m.msg == WM_QUIT)
        return true;
    // Zero for both ends means no range; otherwise both ends are included.
    if (first != 0 || last != 0) {
        if (m.msg < first || m.msg > last)
            return false;
    }
    if (filter != NULLHANDLE) {
        Window* w = windowOf(m.hwnd);
        if (w == nullptr || !isDescendant(*w, filter))
            return false;
    }
    return true;
}

bool takeMessage(QMSG* out, HWND filter, ULONG first, ULONG last) {
    std::lock_guard guard(queue.lock);
    // Takes the oldest match and leaves the rest in order: with A, B, C queued and a filter that
    // only B passes, B is taken and A stays in front of C.
    for (auto at = queue.messages.begin(); at != queue.messages.end(); ++at) {
        if (matches(*at, filter, first, last)) {
            *out = *at;
            queue.messages.erase(at);
            return true;
        }
    }
    return false;
}

// Reads both lists without locking; the caller must hold queue.lock.
bool workArrived() {
    return !queue.messages.empty() || !queue.invalidations.empty();
}

// Sleeps until a message or an invalidation arrives, or the time is up
// (-1: no limit).
void waitForWork(int timeoutMs) {
    if (windowSystem.backend->wait != nullptr) {
        {
            // The lock is held only for this check, not during the backend's wait, which would
            // shut out every thread that wants to post.
            std::lock_guard guard(queue.lock);
            if (workArrived())
                return;
        }
        windowSystem.backend->wait(timeoutMs);
        return;
    }
    // The predicate is tested before sleeping and again at each wake-up, so work queued earlier is
    // not missed and a spurious wake-up does not end the wait.
    std::unique_lock guard(queue.lock);
    if (timeoutMs < 0)
        queue.arrived.wait(guard, [] { return workArrived(); });
    else
        queue.arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                               [] { return workArrived(); });
}

// Work for a moment when nothing else is to do; returns how long the queue
// may sleep (-1: until something arrives, 0: look again at once).
int idleWork() {
    releaseProfileLock();
    // Changed windows are presented before the screenshot gets its turn; the script runs only when
    // no screenshot asked for another round.
    presentChangedWindows();
    if (screenshotAtIdle())
        return 0;
    return scriptAtIdle();
}

} // namespace

ULONG messageTime() {
    // The steady clock keeps message times from jumping when the system's time is changed.
    auto elapsed = std::chrono::steady_clock::now() - queue.start;
    return static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void postToQueue(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    QMSG m{hwnd, msg, mp1, mp2, messageTime(), {0, 0}};
    {
        std::lock_guard guard(queue.lock);
        queue.messages.push_back(m);
    }
    // The user-interface thread is running if it posts, so it cannot be the sleeper. Others wake
    // it after the lock is released, so it does not wake straight into a held mutex.
    if (!onUiThread())
        wakeUiThread();
}

void postMouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    {
        std::lock_guard guard(queue.lock);
        // Only the last entry is looked at, so moves never merge across another message: move,
        // button down, move stays three entries, and the press keeps its place between them.
        if (!queue.messages.empty() && queue.messages.back().msg == WM_MOUSEMOVE &&
            queue.messages.back().hwnd == hwnd) {
            queue.messages.back().mp1 = mp1;
            queue.messages.back().mp2 = mp2;
            queue.messages.back().time = messageTime();
            return;
        }
    }
    // Must come after the block above has released the lock: postToQueue takes the same mutex,
    // which is not recursive.
    postToQueue(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

void queueInvalidation(HWND hwnd, const RECTL* rect, bool includeChildren) {
    {
        std::lock_guard guard(queue.lock);
        // The rectangle is copied because the caller's may be gone by the time it is applied;
        // `whole` records that the pointer was null.
        queue.invalidations.push_back(
            Invalidation{hwnd, rect == nullptr, rect ? *rect : RECTL{}, includeChildren});
    }
    wakeUiThread();
}

void resetMessageQueue() {
    std::lock_guard guard(queue.lock);
    queue.messages.clear();
    queue.invalidations.clear();
}

bool queueIsEmpty() {
    std::lock_guard guard(queue.lock);
    return !workArrived();
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Other threads cannot look into the window table; a message for a window
    // that is gone is dropped when it is dispatched.
    if (onUiThread() && hwnd != NULLHANDLE && windowOf(hwnd) == nullptr)
        return FALSE;
    postToQueue(hwnd, msg, mp1, mp2);
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = windowOf(hwnd, true);
    if (w == nullptr || w->proc == nullptr)
        return nullptr;
    // Lives until the procedure has returned, so the batch spans the whole call, nested sends
    // included.
    ProfileBatch batch;
    return w->proc(hwnd, msg, mp1, mp2);
}

BOOL WinGetMsg(HAB, QMSG* msg, HWND filter, ULONG first, ULONG last) {
    for (;;) {
        applyInvalidations();
        if (takeMessage(msg, filter, first, last)) {
            // A key posted without a window gets its target only now, after the messages ahead of
            // it were handed out. If routeKey finds no window for it, the key is used up and the
            // loop looks for the next message.
            if (msg->msg == WM_CHAR && msg->hwnd == NULLHANDLE) {
                msg->hwnd = routeKey(msg->mp1, msg->mp2);
                if (msg->hwnd == NULLHANDLE)
                    continue;
            }
            return msg->msg == WM_QUIT ? FALSE : TRUE;
        }
        // WM_PAINT is never queued on this path, so the filter range has to be tested by hand. The
        // window stays invalid until it is validated, so the same paint is offered again if nobody
        // handles it.
        bool paintWanted = (first == 0 && last == 0) || (first <= WM_PAINT && WM_PAINT <= last);
        if (paintWanted) {
            HWND paint = nextWindowToPaint(filter);
            if (paint != NULLHANDLE) {
                *msg = QMSG{paint, WM_PAINT, nullptr, nullptr, messageTime(), {0, 0}};
                return TRUE;
            }
        }
        int timeout = idleWork();
        if (timeout != 0)
            waitForWork(timeout);
    }
}

MRESULT WinDispatchMsg(HAB, const QMSG* msg) {
    if (msg == nullptr)
        return nullptr;
    Window* w = windowOf(msg->hwnd);
    if (w == nullptr || w->proc == nullptr)
        return nullptr;
    ProfileBatch batch;
    return w->proc(msg->hwnd, msg->msg, msg->mp1, msg->mp2);
}
