// Linked into a copy of qv by the tests, in place of the C++ runtime's
// allocation functions (qv carries its runtime, so a preloaded library could
// not take their place): the Nth allocation through the nothrow
// form of operator new (the one qv uses for its items) fails, N taken from
// FAIL_NOTHROW_NEW_AT; the Nth through the throwing forms (new and new[])
// throws std::bad_alloc, N taken from FAIL_NEW_AT. With FAIL_NEW_REPORT set,
// the number of throwing-form calls goes to standard error at exit. Every
// form goes to malloc and free, so the pairs stay matched under
// AddressSanitizer too.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

long numberFrom(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::atol(text) : 0L;
}

long failingCall() {
    static const long at = numberFrom("FAIL_NOTHROW_NEW_AT");
    return at;
}

long throwingCalls = 0;

bool throwingCallFails() {
    static const long at = numberFrom("FAIL_NEW_AT");
    return ++throwingCalls == at;
}

struct Report {
    ~Report() {
        if (std::getenv("FAIL_NEW_REPORT") == nullptr)
            return;
        char line[64];
        const int length =
            std::snprintf(line, sizeof line, "throwing allocations: %ld\n", throwingCalls);
        if (length > 0 && write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0)
            return;
    }
} report;

void* allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    static long calls = 0;
    if (++calls == failingCall())
        return nullptr;
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void* operator new(std::size_t size) {
    if (throwingCallFails())
        throw std::bad_alloc();
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    if (throwingCallFails())
        throw std::bad_alloc();
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
