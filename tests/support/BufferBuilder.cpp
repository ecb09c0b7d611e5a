/*
 * Builds a status buffer in memory, one linked record after another, and can save it as a capture
 * file. Every record goes through append, which grows the bytes and links the previous record to
 * the new one; the record's own method then fills in its fields. Methods that add a record return
 * its position, an index into the bytes, which systemIds and markKernelThread take to change a
 * process later. Offsets stored inside records are different: they have segmentBase added.
 */
#include "BufferBuilder.h"

#include "procstatus/DosQProcStatus.h"

#include <fstream>
#include <stdexcept>

// New bytes are zero, so fields that a caller doesn't set read as zero. Growing may move the
// storage, which is why positions are handed out and not pointers.
std::size_t BufferBuilder::append(std::uint16_t type, std::size_t size) {
    const std::size_t position = bytes.size();
    bytes.resize(position + size, 0);
    writeWord(&bytes[position + StatusRecordHeader::type], type);
    // SIZE_MAX stands for no record yet, so the first one has nothing to link from. A record's
    // next offset stays zero until another is appended.
    if (last != SIZE_MAX)
        setWord(last + StatusRecordHeader::nextOffset, offsetOf(position));
    last = position;
    return position;
}

std::size_t BufferBuilder::process(std::uint16_t pid, std::uint16_t parentPid,
                                   std::uint16_t sessionId, std::uint16_t moduleHandle) {
    const std::size_t at = append(RECORD_PROCESS, ProcessRecord::keptBytes);
    setWord(at + ProcessRecord::pid, pid);
    setWord(at + ProcessRecord::parentPid, parentPid);
    setWord(at + ProcessRecord::sessionId, sessionId);
    setWord(at + ProcessRecord::moduleHandle, moduleHandle);
    return at;
}

// Values are stored low byte first. The pid gets only three bytes: 200000 (0x030D40) becomes 40 0D
// 03, and higher bits are dropped without touching the fourth byte.
void BufferBuilder::systemIds(std::size_t process, std::uint32_t pid, std::uint32_t parentPid,
                              std::uint32_t sessionId) {
    auto put = [&](std::size_t offset, std::uint32_t value, int length) {
        for (int i = 0; i < length; ++i)
            bytes.at(process + offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(ProcessRecordExtra::systemPid, pid, 3);
    put(ProcessRecordExtra::systemParentPid, parentPid, 4);
    put(ProcessRecordExtra::systemSessionId, sessionId, 4);
}

// The bit is added with OR, so flags already set stay.
void BufferBuilder::markKernelThread(std::size_t process) {
    bytes.at(process + ProcessRecordExtra::flags) |= PROCESS_FLAG_KERNEL_THREAD;
}

std::size_t BufferBuilder::thread(std::uint16_t pid, std::uint16_t tid, std::uint16_t priority,
                                  std::uint16_t state) {
    const std::size_t at = append(RECORD_THREAD, ThreadRecord::keptBytes);
    setWord(at + ThreadRecord::pid, pid);
    setWord(at + ThreadRecord::tid, tid);
    setWord(at + ThreadRecord::priority, priority);
    setWord(at + ThreadRecord::state, state);
    return at;
}

// The extra byte is the name's terminating zero, already there from append: "make" takes five
// bytes after the fixed part. The name offset points at its first letter.
std::size_t BufferBuilder::module(std::uint16_t moduleHandle, const std::string& name) {
    const std::size_t at = append(RECORD_MODULE, ModuleRecord::keptBytes + name.size() + 1);
    setWord(at + ModuleRecord::moduleHandle, moduleHandle);
    setWord(at + ModuleRecord::nameOffset, offsetOf(at + ModuleRecord::keptBytes));
    for (std::size_t i = 0; i < name.size(); ++i)
        bytes[at + ModuleRecord::keptBytes + i] = static_cast<std::uint8_t>(name[i]);
    return at;
}

// A smaller size is raised to that of the header, because append writes the type, and later the
// link, inside the record.
std::size_t BufferBuilder::record(std::uint16_t type, std::size_t size) {
    return append(type, size < StatusRecordHeader::size ? StatusRecordHeader::size : size);
}

std::size_t BufferBuilder::end() {
    return append(RECORD_END, StatusRecordHeader::size);
}

// The sum is cut to 16 bits, so segmentBase plus position has to stay below 65536 for the offset
// to lead back to the record.
std::uint16_t BufferBuilder::offsetOf(std::size_t position) const {
    return static_cast<std::uint16_t>(segmentBase + position);
}

// Checking the word's second byte covers both: at() throws if it lies outside the buffer, and the
// step back gives the first.
void BufferBuilder::setWord(std::size_t position, std::uint16_t value) {
    writeWord(&bytes.at(position + 1) - 1, value);
}

// The header is 16 bytes: the mark, segmentBase at 8, two zero bytes, and the length at 12, low
// byte first (300 gives 2C 01 00 00). The base is stored because the offsets in the records
// include it.
std::vector<std::uint8_t> BufferBuilder::capture() const {
    std::vector<std::uint8_t> file = {'P', 'R', 'O', 'C', 'S', 'N', 'A', 'P'};
    file.resize(16, 0);
    writeWord(&file[8], segmentBase);
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        file[12 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    file.insert(file.end(), bytes.begin(), bytes.end());
    return file;
}

void BufferBuilder::writeCapture(const std::string& path) const {
    const std::vector<std::uint8_t> file = capture();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // A failed open leaves the stream failed too, so this one test covers both the open and the
    // write.
    if (!out)
        throw std::runtime_error("cannot write capture " + path);
}
