// Whether the kernel's own threads are in the picture. On Linux they are
// processes of their own, over a hundred on an idle machine, and crowd the
// user's tree, so they stay out unless the user asks for them.
#include "AppSettings.h"
#include "ResourceIds.h"

#include "procstatus/DosQProcStatus.h"

void applyKernelThreadChoice() {
    const bool shown = AppState.kernelThreadsShown != 0;
    procstatusIncludeKernelThreads(shown);
    WinSendMsg(WinWindowFromID(AppState.frameWindow, FID_MENU), MM_SETITEMATTR,
               MPFROM2SHORT(IDM_KERNEL_THREADS, TRUE),
               MPFROM2SHORT(MIA_CHECKED, shown ? MIA_CHECKED : 0));
}
