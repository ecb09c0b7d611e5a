#include "Controls.h"

// The control classes register here as they land.
void registerControlClasses() {}
