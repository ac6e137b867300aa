/*
 * Loops write until every byte is out, retrying after EINTR and advancing past short writes; any
 * other failure ends the loop with its errno.
 */
#include "common/WriteAll.h"

#include <unistd.h>

#include <cerrno>

namespace rendo {

int writeAll(int descriptor, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A failed write that left errno at zero is reported as EIO, so it never looks like
            // success.
            return errno != 0 ? errno : EIO;
        }
        if (count == 0) {
            return ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

}  // namespace rendo
