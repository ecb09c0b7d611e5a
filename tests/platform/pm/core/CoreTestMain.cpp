// The core tests run in one process on the headless desktop, with nothing
// of the script or trace interfaces switched on.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("PM_BACKEND", "headless", 1);
    setenv("PM_DESKTOP", "800x600", 1);
    unsetenv("PM_SCRIPT");
    unsetenv("PM_SCREENSHOT");
    unsetenv("PM_TRACE");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
