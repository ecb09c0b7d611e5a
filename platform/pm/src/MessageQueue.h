// The message queue of the user-interface thread: posted and input messages,
// invalidations that other threads ask for, and the wake-up of a waiting
// WinGetMsg.
#pragma once

#include "pm/types.h"

// Milliseconds since the queue was made, for QMSG.time and double clicks.
ULONG messageTime();
// Safe from any thread.
void postToQueue(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Mouse moves for the same window are merged into the last one queued.
void postMouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2);
// An invalidation asked for by another thread; the user-interface thread
// applies it before it looks at the queue.
void queueInvalidation(HWND hwnd, const RECTL* rect, bool includeChildren);
void resetMessageQueue();
// No posted message and no invalidation waiting.
bool queueIsEmpty();
