#pragma once

#include <sys/stat.h>

#include <string>

namespace rendo::test {

// A folder on another file system than path ("/dev/shm" is a tmpfs on most
// systems), or "" when there is none.
inline std::string otherFileSystemFolder(const std::string& path)
{
    struct stat here {};
    struct stat shm {};
    if (::stat(path.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev) {
        return {};
    }
    return "/dev/shm";
}

}  // namespace rendo::test
