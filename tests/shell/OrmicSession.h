// One run of the real ormic, headless, with a profile, a trace, a script and
// (when given) a capture of its own, all in a temporary folder.
#pragma once

#include "Files.h"
#include "ProgramRun.h"
#include "TempFolder.h"
#include "TraceFile.h"
#include "pm/pm.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A process of a hand-made snapshot.
struct CapturedProcess {
    std::uint16_t pid;
    std::uint16_t parentPid;
    std::string name;
};

std::string captureOf(const std::vector<CapturedProcess>& processes);

std::string ormicPath();

using ProfileBytes = std::vector<std::uint8_t>;
ProfileBytes longBytes(std::uint32_t value);
ProfileBytes pairBytes(std::int32_t first, std::int32_t second);
ProfileBytes shortBytes(std::uint16_t value);
ProfileBytes faceBytes(const std::string& face);

struct OrmicSession {
    TempFolder folder{"ormic-test"};
    std::map<std::string, std::string> environment;
    std::string program = ormicPath(); // another build of ormic where a test needs one
    pid_t pid = -1;

    OrmicSession();
    ~OrmicSession();

    std::filesystem::path profile() const { return folder / "profile.ini"; }
    std::filesystem::path trace() const { return folder / "trace.txt"; }
    std::filesystem::path output() const { return folder / "output.txt"; }

    // Replays this snapshot; a later call replaces it atomically, so a
    // running ormic reads either the old one or the new one.
    void useCapture(const std::vector<CapturedProcess>& processes);
    void setProfile(const std::string& key, const ProfileBytes& value);
    std::optional<ProfileBytes> profileValue(const std::string& key);
    // Frame geometry that gives a client area of exactly this size.
    void placeClient(long width, long height, long x = 40, long y = 40);

    void start(const std::vector<std::string>& script,
               const std::vector<std::string>& options = {});
    // Waits for the program to end by itself; its exit status, -1 on a hang.
    int finish();
    void stop();

    std::vector<PaintPass> passes() const { return readTrace(trace()); }
    // Waits until the trace holds at least `count` complete passes.
    bool waitForPasses(std::size_t count, int limitSeconds = 30);
    // Waits for a pass after the first `after` passes that satisfies
    // `condition`; its index, or -1.
    long waitForPass(std::size_t after, const std::function<bool(const PaintPass&)>& condition,
                     int limitSeconds = 30);
};

// The frame's width and height less those of its client area.
SIZEL frameDecoration();
