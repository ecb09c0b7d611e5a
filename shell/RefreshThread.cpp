// The refresh thread: marks the client window for a timed repaint every
// refreshInterval seconds; the paint pass does the rest.
#include "AppSettings.h"

void refreshThread() {
    for (;;) {
        DosSleep(static_cast<std::uint32_t>(AppSettings.refreshInterval) * 1000);
        if (AppState.refreshEnabled != 0) {
            AppState.refreshDue = 1;
            WinInvalidateRegion(AppState.clientWindow, NULLHANDLE, FALSE);
        }
    }
}
