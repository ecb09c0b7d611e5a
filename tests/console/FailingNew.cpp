// Preloaded into qv by the tests: the Nth allocation through the nothrow
// form of operator new (the one qv uses for its items) fails, N taken from
// FAIL_NOTHROW_NEW_AT. Every other form goes to malloc and free, so the
// pairs stay matched under AddressSanitizer too.
#include <cstdlib>
#include <new>

namespace {

long failingCall() {
    static const long at = [] {
        const char* text = std::getenv("FAIL_NOTHROW_NEW_AT");
        return text != nullptr ? std::atol(text) : 0L;
    }();
    return at;
}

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
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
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
