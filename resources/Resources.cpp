// The program's resource table, looked up by the platform. It must be linked
// into the program itself: the platform library carries an empty default.
#include "DialogTemplates.h"
#include "ResourceIds.h"

const ResourceTable pmResources = {
    &mainMenu, 1, &mainAccelerators, 1, &mainIcon, 1, dialogTemplates, dialogTemplateCount,
};
