// What the font catalogue asks of the heap and of the platform while it is
// built, seen in this process: the linker wraps malloc and GpiQueryFonts
// here (CMakeLists.txt), so that the test sees each room the catalogue makes
// for font records and each question it asks about all the faces.
#include "AppSettings.h"
#include "FontCatalogue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

constexpr std::size_t FIRST_ROOM = 80 * sizeof(FONTMETRICS);
constexpr int KEPT = 8; // more than any correct build makes

// Filled inside malloc, so fixed arrays: nothing here may allocate.
bool watching = false;
bool atMost80Fonts = false; // the platform answers that it has no more fonts
int roomCount = 0;
void* rooms[KEPT];
struct AllFacesQuery {
    LONG asked;
    FONTMETRICS* into;
};
int queryCount = 0;
AllFacesQuery queries[KEPT];

} // namespace

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) {
    void* room = __real_malloc(size);
    if (watching && size == FIRST_ROOM && roomCount < KEPT)
        rooms[roomCount] = room;
    roomCount += watching && size == FIRST_ROOM ? 1 : 0;
    return room;
}

// GpiQueryFonts, by the name the linker gives it.
extern "C" LONG __real__Z13GpiQueryFontsjjPKcPiiP11FONTMETRICS(HPS, ULONG, PCSZ, LONG*, LONG,
                                                               FONTMETRICS*);
extern "C" LONG __wrap__Z13GpiQueryFontsjjPKcPiiP11FONTMETRICS(HPS ps, ULONG options, PCSZ face,
                                                               LONG* count, LONG length,
                                                               FONTMETRICS* metrics) {
    if (watching && face == nullptr) {
        if (queryCount < KEPT)
            queries[queryCount] = {*count, metrics};
        ++queryCount;
    }
    const LONG left =
        __real__Z13GpiQueryFontsjjPKcPiiP11FONTMETRICS(ps, options, face, count, length, metrics);
    return atMost80Fonts && face == nullptr ? 0 : left;
}

namespace {

MRESULT windowProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(window, msg, mp1, mp2);
}

struct Platform {
    const char* name;
    bool atMost80Fonts;
    int questions; // about all the faces
};

void PrintTo(const Platform& platform, std::ostream* os) {
    *os << platform.name;
}

class FontCatalogueCalls : public testing::TestWithParam<Platform> {};

// The catalogue makes room for the first 80 records once and asks for them
// into that room. Only a platform with more fonts than that is asked a
// second time, for all of them, into a room of their own.
TEST_P(FontCatalogueCalls, TheFirst80RecordsAreObtainedOnceIntoTheRoomMadeForThem) {
    const HAB anchor = WinInitialize(0);
    ASSERT_NE(anchor, NULLHANDLE) << pmStartupError();
    const HMQ queue = WinCreateMsgQueue(anchor, 0);
    WinRegisterClass(anchor, "FontCallsWindow", windowProc, 0, 0);
    ULONG flags = 0;
    HWND client = NULLHANDLE;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "FontCallsWindow", "",
                                          0, NULLHANDLE, 0, &client);
    HPS ps = WinGetPS(client);

    roomCount = queryCount = 0;
    atMost80Fonts = GetParam().atMost80Fonts;
    watching = true;
    buildFontCatalogue(ps);
    watching = false;
    atMost80Fonts = false;

    EXPECT_GT(faceCount, 0);
    EXPECT_EQ(roomCount, 1) << "rooms for the first 80 records";
    ASSERT_EQ(queryCount, GetParam().questions) << "questions about all the faces";
    EXPECT_EQ(queries[0].asked, 80);
    EXPECT_EQ(queries[0].into, rooms[0]) << "the first records went elsewhere";
    if (queryCount > 1) {
        EXPECT_GT(queries[1].asked, 80);
    }

    freeFontCatalogue();
    WinReleasePS(ps);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(anchor);
}

// The platform's own fonts are more than 80.
INSTANTIATE_TEST_SUITE_P(Platforms, FontCatalogueCalls,
                         testing::Values(Platform{"MoreThan80Fonts", false, 2},
                                         Platform{"AtMost80Fonts", true, 1}),
                         [](const testing::TestParamInfo<Platform>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

int main(int argc, char** argv) {
    setenv("PM_BACKEND", "headless", 1);
    unsetenv("PM_SCRIPT");
    unsetenv("PM_TRACE");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
