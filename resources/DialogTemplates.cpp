#include "DialogTemplates.h"

// No dialog has a template yet: WinDlgBox reports DID_ERROR for each of them.
const DialogTemplate* const dialogTemplates = nullptr;
const USHORT dialogTemplateCount = 0;
