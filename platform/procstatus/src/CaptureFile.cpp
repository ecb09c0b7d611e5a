/*
 * Moves a status buffer to and from its capture image. On the way in, replayCaptureFile reads the
 * file into memory and hands it to replayCapture, which checks header and length, walks the chain,
 * copies the bytes, relocates the offsets to the caller's buffer and walks the result again.
 * checkCapture runs the same kind of checks and stops there. On the way out, writeCaptureFile
 * opens the file and writeCapture sends the header and the unchanged buffer, so relocation is left
 * to the replay.
 */
#include "CaptureFile.h"

#include "StatusChain.h"
#include "platform/Owned.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

// Offsets in the chain are 16 bits wide, so a buffer never needs more than one 64 KiB segment.
constexpr std::size_t CAPTURE_BUFFER_MAX = 65536;

std::uint32_t readLong(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// replayCapture compares a failure's reason with this text to tell lack of memory from a malformed
// capture, so checkChain must report it without adding to it.
constexpr const char* NO_MEMORY = "no memory for the list of records";

// A failed allocation is a failed call, not an exception through the caller.
bool pushPosition(std::vector<std::size_t>& positions, std::size_t at) {
    try {
        positions.push_back(at);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Checks that the buffer holds a chain every reader can follow: it ends,
// every record of a known type lies whole inside the buffer, and every module
// name starts inside it and ends with a NUL inside it. Collects the record
// positions when `positions` is given.
Status checkChain(const StatusBufferView& view, std::vector<std::size_t>* positions) {
    std::string fault;
    // The callback returns nothing to the walk, so after a fault it passes over the later records,
    // and the first fault is the one reported.
    const ChainEnd end = walkStatusChain(view, [&](const StatusRecord& record) {
        if (!fault.empty())
            return;
        const std::size_t at = static_cast<std::size_t>(record.bytes - view.data);
        if (record.available < recordKeptBytes(record.type)) {
            fault = "the record at " + std::to_string(at) + " runs past the buffer";
            return;
        }
        if (record.type == RECORD_MODULE) {
            const std::uint16_t name = readWord(record.bytes + ModuleRecord::nameOffset);
            // Name offsets count from the segment, not from the buffer: under base 0x1000 the name
            // offset 0x1020 is byte 32 of the buffer. An offset below the base wraps to a huge
            // `start`, which the next test refuses.
            const std::size_t start = static_cast<std::size_t>(name) - view.segmentBase;
            if (name < view.segmentBase || start >= view.size) {
                fault = "the module name of the record at " + std::to_string(at) +
                        " lies outside the buffer";
                return;
            }
            // The search is bounded by the end of the buffer, so a name without a NUL is found out
            // without reading past it.
            if (std::memchr(view.data + start, 0, view.size - start) == nullptr) {
                fault = "the module name of the record at " + std::to_string(at) +
                        " has no terminating NUL";
                return;
            }
        }
        if (positions != nullptr && !pushPosition(*positions, at))
            fault = NO_MEMORY;
    });
    // A fault inside a record is reported ahead of the way the chain ended, as it names the place.
    if (!fault.empty())
        return Status::failure(fault);
    if (end != ChainEnd::endRecord)
        return Status::failure(chainEndReason(end));
    return Status::success();
}

void relocate(std::uint8_t* copy, const std::uint8_t* original, std::size_t field,
              std::uint16_t from, std::uint16_t to) {
    // The value comes from the original, so a field already changed in the copy is not shifted
    // twice. Moving from base 0x1000 to 0x0200 turns 0x1020 into 0x0220; the arithmetic is modulo
    // 65536.
    writeWord(copy + field, static_cast<std::uint16_t>(readWord(original + field) - from + to));
}

} // namespace

// The caller must supply all 16 header bytes. Base and length are stored before the range checks,
// so after a failure they may hold refused values.
Status checkCaptureHeader(const std::uint8_t* header, std::uint16_t* segmentBase,
                          std::uint32_t* bufferLength) {
    if (std::memcmp(header, CAPTURE_MAGIC, sizeof CAPTURE_MAGIC) != 0)
        return Status::failure("not a capture file (bad magic)");
    *segmentBase = readWord(header + 8);
    *bufferLength = readLong(header + 12);
    // This test goes before the sum below: with the length bounded first, adding the base cannot
    // wrap around 32 bits.
    if (*bufferLength > CAPTURE_BUFFER_MAX)
        return Status::failure("buffer length " + std::to_string(*bufferLength) + " exceeds 65536");
    // Ending exactly at the segment's end is allowed: base 0xFF00 takes 256 bytes, but not 257.
    if (*segmentBase + *bufferLength > CAPTURE_BUFFER_MAX)
        return Status::failure("the buffer runs past the end of its segment");
    return Status::success();
}

namespace {

// The header checks and the length of the whole image, shared by the
// replaying and the checking of a capture.
Status checkCaptureImage(const std::uint8_t* file, std::size_t length, std::uint16_t* captureBase,
                         std::uint32_t* bufferLength) {
    if (length < CAPTURE_HEADER_SIZE)
        return Status::failure("too short for a capture header");
    if (Status header = checkCaptureHeader(file, captureBase, bufferLength); !header)
        return header;
    // The match must be exact, so both a truncated file and one with trailing bytes fail. The
    // subtraction cannot wrap, because files shorter than a header were turned away above.
    if (length - CAPTURE_HEADER_SIZE != *bufferLength)
        return Status::failure(
            "buffer length " + std::to_string(*bufferLength) + " does not match the " +
            std::to_string(length - CAPTURE_HEADER_SIZE) + " bytes that follow the header");
    return Status::success();
}

} // namespace

// Checks the whole captured buffer under its own base. Replaying into a smaller buffer can still
// fail, since there the chain must lie in the caller's bytes.
Status checkCapture(const std::uint8_t* file, std::size_t length) {
    std::uint16_t captureBase = 0;
    std::uint32_t bufferLength = 0;
    if (Status image = checkCaptureImage(file, length, &captureBase, &bufferLength); !image)
        return image;
    return checkChain(StatusBufferView{file + CAPTURE_HEADER_SIZE, bufferLength, captureBase},
                      nullptr);
}

// `buffer` must have `size` writable bytes at its offset, not overlapping `file`. Nothing is
// written there until the captured chain has passed its check; a failure of the last check leaves
// the buffer already overwritten.
ReplayResult replayCapture(const std::uint8_t* file, std::size_t length, FarPointer buffer,
                           std::uint16_t size) {
    std::uint16_t captureBase = 0;
    std::uint32_t bufferLength = 0;
    if (Status image = checkCaptureImage(file, length, &captureBase, &bufferLength); !image)
        return ReplayResult::failure(PROCSTATUS_ERROR_BAD_CAPTURE, std::move(image.reason));
    // A buffer longer than the caller's replays when its chain, records and
    // names all lie in the caller's bytes: only those are copied.
    const std::size_t kept = std::min<std::size_t>(bufferLength, size);
    const std::uint8_t* original = file + CAPTURE_HEADER_SIZE;
    std::vector<std::size_t> positions;
    if (Status chain = checkChain(StatusBufferView{original, kept, captureBase}, &positions);
        !chain) {
        if (chain.reason == NO_MEMORY)
            return ReplayResult::failure(PROCSTATUS_ERROR_MEMORY, std::move(chain.reason));
        // The chain was checked against the shortened view, so the fault may come from the cut
        // alone; the message gives both sizes.
        if (kept < bufferLength)
            return ReplayResult::failure(PROCSTATUS_ERROR_BAD_CAPTURE,
                                         "the captured buffer (" + std::to_string(bufferLength) +
                                             " bytes) is larger than the caller's (" +
                                             std::to_string(size) +
                                             " bytes), and in the caller's bytes " + chain.reason);
        return ReplayResult::failure(PROCSTATUS_ERROR_BAD_CAPTURE, std::move(chain.reason));
    }

    std::uint8_t* target = buffer.segment + buffer.offset;
    std::memcpy(target, original, kept);
    // Clears the rest, so no bytes of an earlier snapshot remain behind the chain.
    std::memset(target + kept, 0, size - kept);
    // Two kinds of field hold offsets: the link in each record and the name offset in module
    // records. Everything else is copied as it is.
    for (const std::size_t at : positions) {
        relocate(target, original, at + StatusRecordHeader::nextOffset, captureBase, buffer.offset);
        if (readWord(original + at + StatusRecordHeader::type) == RECORD_MODULE)
            relocate(target, original, at + ModuleRecord::nameOffset, captureBase, buffer.offset);
    }
    // Records that share bytes could be spoilt by relocation; say so rather
    // than hand on a chain the readers cannot follow.
    if (Status chain = checkChain(StatusBufferView{target, kept, buffer.offset}, nullptr); !chain)
        return ReplayResult::failure(PROCSTATUS_ERROR_BAD_CAPTURE,
                                     "overlapping records: " + chain.reason);
    return ReplayResult::success();
}

// The image goes into a static array, shared by all calls, so two threads must not be in here at
// once.
ReplayResult replayCaptureFile(const char* path, FarPointer buffer, std::uint16_t size) {
    const UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return ReplayResult{PROCSTATUS_ERROR_READ, Status::fromErrno("cannot open")};
    // One byte more than the largest capture, so a longer file shows.
    static std::uint8_t file[CAPTURE_HEADER_SIZE + CAPTURE_BUFFER_MAX + 1];
    std::size_t length = 0;
    // A read may deliver less than asked, so this goes on until end of file or a full array. A
    // full array holds 65537 bytes after the header, which no accepted length matches, so
    // replayCapture refuses it.
    while (length < sizeof file) {
        const ssize_t got = read(fd.get(), file + length, sizeof file - length);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReplayResult{PROCSTATUS_ERROR_READ, Status::fromErrno("cannot read")};
        }
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    return replayCapture(file, length, buffer, size);
}

Status writeCapture(int fd, const std::uint8_t* buffer, std::size_t length,
                    std::uint16_t segmentBase) {
    if (length > CAPTURE_BUFFER_MAX) {
        Status tooLarge = Status::failure("the buffer is larger than 65536 bytes");
        tooLarge.systemError = EFBIG;
        return tooLarge;
    }
    // Zeroed first, because bytes 10 and 11 must be 0 and are not set below.
    std::uint8_t header[CAPTURE_HEADER_SIZE] = {};
    std::memcpy(header, CAPTURE_MAGIC, sizeof CAPTURE_MAGIC);
    writeWord(header + 8, segmentBase);
    for (int i = 0; i < 4; ++i)
        header[12 + i] = static_cast<std::uint8_t>(length >> (8 * i));

    // Header and buffer in one call where the descriptor takes them whole.
    iovec parts[2] = {{header, sizeof header}, {const_cast<std::uint8_t*>(buffer), length}};
    iovec* part = parts;
    int count = 2;
    while (count > 0) {
        const ssize_t put = writev(fd, part, count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Status failed = Status::failure(std::strerror(errno));
            failed.systemError = errno;
            return failed;
        }
        std::size_t done = static_cast<std::size_t>(put);
        // Drops the parts written whole, then moves into the one cut short. With a 100-byte buffer
        // and 50 bytes written, the 16-byte header goes, and the buffer part advances by 34 with
        // 66 left. An empty buffer part is dropped too, so the loop ends.
        while (count > 0 && done >= part->iov_len) {
            done -= part->iov_len;
            ++part;
            --count;
        }
        if (count > 0) {
            part->iov_base = static_cast<std::uint8_t*>(part->iov_base) + done;
            part->iov_len -= done;
        }
    }
    return Status::success();
}

Status writeCaptureFile(const std::string& path, const std::uint8_t* buffer, std::size_t length,
                        std::uint16_t segmentBase) {
    // Checked before the open, whose O_TRUNC would already have emptied an existing file.
    if (length > CAPTURE_BUFFER_MAX)
        return Status::failure("the buffer is larger than 65536 bytes");
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd)
        return Status::fromErrno("cannot create " + path);
    if (Status written = writeCapture(fd.get(), buffer, length, segmentBase); !written)
        return Status::failure("cannot write " + path + ": " + written.reason);
    // Closed explicitly because an error can first show at close, and this way it reaches the
    // caller.
    return fd.close("cannot write " + path);
}
