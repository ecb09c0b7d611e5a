// Linked into a copy of a program by the tests, in place of the C++
// runtime's allocation functions (qv carries its runtime, so a preloaded
// library could not take their place): the Nth counted allocation through the
// nothrow form of operator new (the one the snapshot uses for its items)
// fails, N taken from FAIL_NOTHROW_NEW_AT; the Nth counted through the
// throwing forms (new and new[]) throws std::bad_alloc, N taken from
// FAIL_NEW_AT. Which allocations are counted is failingNewCounts' choice
// (FailingNew.h): every one unless the program says otherwise. With
// FAIL_NEW_REPORT set, the number of counted calls of each form goes to
// standard error at exit. Every form goes to malloc and free, so the pairs
// stay matched under AddressSanitizer too.
#include "FailingNew.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

long numberFrom(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::atol(text) : 0L;
}

long nothrowCalls = 0;
long throwingCalls = 0;

bool nothrowCallFails() {
    static const long at = numberFrom("FAIL_NOTHROW_NEW_AT");
    return failingNewCounts() && ++nothrowCalls == at;
}

bool throwingCallFails() {
    static const long at = numberFrom("FAIL_NEW_AT");
    return failingNewCounts() && ++throwingCalls == at;
}

struct Report {
    ~Report() {
        if (std::getenv("FAIL_NEW_REPORT") == nullptr)
            return;
        char line[96];
        const int length = std::snprintf(line, sizeof line,
                                         "throwing allocations: %ld\nnothrow allocations: %ld\n",
                                         throwingCalls, nothrowCalls);
        if (length > 0 && write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0)
            return;
    }
} report;

void* allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

__attribute__((weak)) bool failingNewCounts() noexcept {
    return true;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowCallFails())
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
