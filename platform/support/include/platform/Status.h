// The outcome of an operation inside the platform layer: success, or failure
// with a one-line reason for the person who has to act on it.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

struct [[nodiscard]] Status {
    std::string reason;  // empty: success
    int systemError = 0; // the errno of a failed system call, for callers that map it

    bool ok() const { return reason.empty(); }
    explicit operator bool() const { return ok(); }

    static Status success() { return {}; }
    // A failure always has a reason, so that it can never read as success.
    static Status failure(std::string why) {
        return Status{why.empty() ? std::string("unknown reason") : std::move(why)};
    }
    // A failed system call: `what` followed by errno's text.
    static Status fromErrno(const std::string& what) {
        const int error = errno;
        Status status = failure(what + ": " + std::strerror(error));
        status.systemError = error;
        return status;
    }
};
