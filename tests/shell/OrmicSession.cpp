/*
 * Prepares and runs one ormic process for a test, then reads back what it left behind. Settings
 * gather in the environment map and the session's profile file, which must be filled before
 * start() hands them to the new process. From then on pid marks a run in progress until finish()
 * or stop() sets it back to -1, while the waiting methods poll the trace that the process writes.
 */
#include "OrmicSession.h"

#include "BufferBuilder.h"
#include "pm/pm.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

std::string ormicPath() {
    return ORMIC_PATH;
}

std::string captureOf(const std::vector<CapturedProcess>& processes) {
    BufferBuilder buffer;
    std::uint16_t handle = 1;
    for (const CapturedProcess& process : processes)
        buffer.process(process.pid, process.parentPid, 1, handle++);
    // Numbering starts again at 1, so the nth module carries the same handle as the nth process;
    // both loops must walk the list in the same order, or names would land on the wrong processes.
    handle = 1;
    for (const CapturedProcess& process : processes)
        buffer.module(handle++, process.name);
    for (const CapturedProcess& process : processes)
        buffer.thread(process.pid, 1, 0x200, 1);
    buffer.end();
    const std::vector<std::uint8_t> file = buffer.capture();
    return std::string(file.begin(), file.end());
}

// Lowest byte first, whatever the host's own order: 0x01020304 gives 04 03 02 01.
ProfileBytes longBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Eight bytes, first value then second: (640, 480) gives 80 02 00 00 E0 01 00 00. Negative values
// keep their two's complement bits through the cast.
ProfileBytes pairBytes(std::int32_t first, std::int32_t second) {
    ProfileBytes bytes = longBytes(static_cast<std::uint32_t>(first));
    const ProfileBytes rest = longBytes(static_cast<std::uint32_t>(second));
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

ProfileBytes shortBytes(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

// The result is 80 bytes long whatever the name's length, with zeros after a shorter name.
ProfileBytes faceBytes(const std::string& face) {
    ProfileBytes bytes(80, 0);
    std::copy(face.begin(), face.end(), bytes.begin());
    return bytes;
}

OrmicSession::OrmicSession() {
    environment = {{"PM_BACKEND", "headless"},
                   {"PM_PROFILE", profile().string()},
                   {"PM_TRACE", trace().string()}};
}

OrmicSession::~OrmicSession() {
    if (pid > 0)
        stop();
}

void OrmicSession::useCapture(const std::vector<CapturedProcess>& processes) {
    const std::filesystem::path capture = folder / "snapshot.cap";
    writeFileAtomically(capture, captureOf(processes));
    environment["PROCSTATUS_CAPTURE"] = capture.string();
}

// The profile is written and read through the platform's own calls, pointed
// at this session's file.
void OrmicSession::setProfile(const std::string& key, const ProfileBytes& value) {
    // Set again on each call because the variable belongs to the whole test process, and another
    // session may have pointed it at its own profile since.
    setenv("PM_PROFILE", profile().c_str(), 1);
    if (!PrfWriteProfileData(HINI_USERPROFILE, "ORMIC", key.c_str(), value.data(),
                             static_cast<ULONG>(value.size())))
        throw std::runtime_error("cannot write the profile key " + key);
}

std::optional<ProfileBytes> OrmicSession::profileValue(const std::string& key) {
    setenv("PM_PROFILE", profile().c_str(), 1);
    ProfileBytes value(256);
    ULONG length = static_cast<ULONG>(value.size());
    if (!PrfQueryProfileData(HINI_USERPROFILE, "ORMIC", key.c_str(), value.data(), &length))
        return std::nullopt;
    // The query has replaced the capacity in length with the size of the stored value, so the
    // unused tail of the buffer is cut off and callers can compare sizes.
    value.resize(length);
    return value;
}

// The first call in a test process may launch a whole extra ormic run, since frameDecoration()
// measures the frame that way.
void OrmicSession::placeClient(long width, long height, long x, long y) {
    const SIZEL decoration = frameDecoration();
    setProfile("WINDOWPOS", pairBytes(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
    setProfile("WINDOWSIZE", pairBytes(static_cast<std::int32_t>(width + decoration.cx),
                                       static_cast<std::int32_t>(height + decoration.cy)));
}

void OrmicSession::start(const std::vector<std::string>& script,
                         const std::vector<std::string>& options) {
    std::ofstream file(folder / "script.txt");
    for (const std::string& line : script)
        file << line << "\n";
    // Closing flushes the script to disk before the program that reads it starts.
    file.close();
    environment["PM_SCRIPT"] = (folder / "script.txt").string();
    pid = startProgram(program, {.arguments = options,
                                 .set = environment,
                                 .withoutPlatformSettings = true,
                                 .outputFile = output().string(),
                                 .errorFile = output().string()});
}

int OrmicSession::finish() {
    const int status = waitForProgram(pid);
    // Clearing pid keeps the destructor from stopping a process that has already been waited for.
    pid = -1;
    return status;
}

void OrmicSession::stop() {
    stopProgram(pid);
    pid = -1;
}

bool OrmicSession::waitForPasses(std::size_t count, int limitSeconds) {
    return waitUntil([&] { return passes().size() >= count; }, limitSeconds);
}

long OrmicSession::waitForPass(std::size_t after,
                               const std::function<bool(const PaintPass&)>& condition,
                               int limitSeconds) {
    long found = -1;
    waitUntil(
        [&] {
            // The whole trace is read afresh on each poll. Indices count from 0, so with after = 2
            // the first pass tested is all[2], the third one.
            const std::vector<PaintPass> all = passes();
            for (std::size_t i = after; i < all.size(); ++i) {
                if (condition(all[i])) {
                    found = static_cast<long>(i);
                    return true;
                }
            }
            return false;
        },
        limitSeconds);
    return found;
}

SIZEL frameDecoration() {
    // Measured once and kept for later calls; if the run throws, the next call measures again. The
    // size is set directly, not through placeClient(), which would call back into this function. A
    // first pass 630 wide would give cx = 640 - 630 = 10.
    static SIZEL decoration = [] {
        OrmicSession session;
        session.useCapture({{1, 0, "init"}});
        session.setProfile("WINDOWPOS", pairBytes(40, 40));
        session.setProfile("WINDOWSIZE", pairBytes(640, 480));
        session.start({"wait-paint", "key F3"});
        if (session.finish() != 0)
            throw std::runtime_error("ormic did not close: " + readFile(session.output()));
        const std::vector<PaintPass> passes = session.passes();
        if (passes.empty())
            throw std::runtime_error("ormic painted nothing");
        return SIZEL{static_cast<LONG>(640 - passes[0].width),
                     static_cast<LONG>(480 - passes[0].height)};
    }();
    return decoration;
}
