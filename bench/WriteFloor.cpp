// rendo-write-floor FILE BYTES: writes BYTES bytes of XML-like text to FILE
// in 64 KiB blocks, syncs it to disk, removes it and prints the seconds taken
// (from the open to the end of the sync). Exit status 2 on failure.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fail(const char* what, const char* file)
{
    std::fprintf(stderr, "rendo-write-floor: %s %s: %s\n", what, file, std::strerror(errno));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rendo-write-floor FILE BYTES\n");
        return 2;
    }
    const char* file = argv[1];
    const std::string sizeText = argv[2];
    unsigned long long size = 0;
    const auto [end, error] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (error != std::errc() || end != sizeText.data() + sizeText.size()) {
        std::fprintf(stderr, "rendo-write-floor: not a size: %s\n", argv[2]);
        return 2;
    }
    // Text rather than zeros, so that no file system can skip the blocks.
    std::vector<char> block(64 * 1024);
    static constexpr char kLine[] = "<TEIGAKU_MEISAI_19_0100>1234567</TEIGAKU_MEISAI_19_0100>\r\n";
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = kLine[i % (sizeof kLine - 1)];
    }

    const auto started = std::chrono::steady_clock::now();
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return fail("cannot create", file);
    }
    unsigned long long left = size;
    while (left > 0) {
        const std::size_t chunk =
            left < block.size() ? static_cast<std::size_t>(left) : block.size();
        const ssize_t written = ::write(fd, block.data(), chunk);
        if (written <= 0) {
            if (written < 0 && errno == EINTR) {
                continue;
            }
            ::close(fd);
            return fail("cannot write", file);
        }
        left -= static_cast<unsigned long long>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        return fail("cannot sync", file);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ::unlink(file);
    std::printf("%.3f\n", seconds);
    return 0;
}
