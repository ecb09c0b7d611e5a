/*
 * Binds F3 to the exit command and Ctrl+F to the find command of the main window.
 */
#include "ResourceIds.h"

namespace {

const AccelEntry entries[] = {
    {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
    {AF_CHAR | AF_CONTROL, 'f', IDM_FIND},
};

} // namespace

const AccelTableTemplate mainAccelerators = {IDR_MAIN, 437, entries,
                                             static_cast<USHORT>(std::size(entries))};
