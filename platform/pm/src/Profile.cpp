// The profile calls on the user profile, HINI_USERPROFILE; other handles fail.
#include "Profile.h"
#include "pm/profile.h"
#include "pm/types.h"

#include <algorithm>
#include <cstring>

namespace {

bool plainNames(PCSZ application, PCSZ key) {
    return application != nullptr && key != nullptr && isPlainProfileName(application) &&
           isPlainProfileName(key);
}

} // namespace

BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, void* buffer, ULONG* length) {
    // A null buffer passes only with *length 0; the call then still succeeds for a stored key and
    // copies nothing.
    if (ini != HINI_USERPROFILE || !plainNames(application, key) || length == nullptr ||
        (buffer == nullptr && *length != 0)) {
        return FALSE;
    }
    std::optional<std::string> path = userProfilePath();
    if (!path) {
        return FALSE;
    }
    std::string text;
    if (Status read = readProfileFile(*path, &text); !read) {
        reportProfileProblem(ProfileProblem::Reading, *path, read.reason);
        return FALSE;
    }
    ProfileText profile = parseProfile(text);
    reportDamagedLines(*path, profile);
    const std::vector<std::uint8_t>* value = findProfileValue(profile, application, key);
    if (value == nullptr) {
        return FALSE;
    }
    // A value longer than the buffer is cut without an error: with *length 4 and 6 bytes stored, 4
    // are copied and the call returns TRUE. A shorter value lowers *length to its own size.
    ULONG copied = static_cast<ULONG>(std::min<std::size_t>(*length, value->size()));
    // The buffer, or the data of an empty value, may be null here, and memcpy must not be given
    // null even for 0 bytes.
    if (copied > 0) {
        std::memcpy(buffer, value->data(), copied);
    }
    *length = copied;
    return TRUE;
}

BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void* data, ULONG length) {
    if (ini != HINI_USERPROFILE || !plainNames(application, key) ||
        (data != nullptr && length > PROFILE_VALUE_MAX)) {
        return FALSE;
    }
    std::optional<std::string> path = userProfilePath();
    if (!path) {
        return FALSE;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const Status written = updateProfileFile(*path, [&](ProfileText& profile) {
        return setProfileValue(profile, application, key, bytes, bytes ? length : 0);
    });
    // Removing an absent key, or writing the value a key already has, changes nothing in the file
    // and still counts as success.
    if (!written) {
        reportProfileProblem(ProfileProblem::Writing, *path,
                             written.reason + "; settings not saved");
    }
    return written ? TRUE : FALSE;
}
