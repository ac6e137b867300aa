#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rendo {

// Where writeFileAtomically's producer puts the bytes of the new file. They
// are gathered in a buffer and written in large pieces; after the first
// failure nothing more is written and failed() is true. Before each large
// write a requested stop is honoured (throwIfStopRequested), so a long save
// can be cut short; a file that fits the buffer is written in one piece at
// the end and never cut.
class FileSink {
public:
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink();

    void append(std::string_view bytes)
    {
        if (bytes.size() <= kCapacity - m_used) {
            std::memcpy(m_buffer.get() + m_used, bytes.data(), bytes.size());
            m_used += bytes.size();
        } else {
            appendLarge(bytes);
        }
    }
    void append(char c)
    {
        if (m_used == kCapacity) {
            flushFull();
        }
        if (m_used < kCapacity) {
            m_buffer[m_used++] = c;
        }
    }
    bool failed() const { return m_error != 0; }

private:
    friend class AtomicWriter;
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

    explicit FileSink(int fd);
    void appendLarge(std::string_view bytes);
    void flushFull();
    void writeOut(std::string_view bytes);
    // Writes out the buffer; false once anything failed.
    bool flush();

    int m_fd;
    int m_error = 0;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

// The answer for a target that is a device, a FIFO or a socket (or a link to
// one): a rename would put a plain file in its place, so it is never
// replaced. Not an errno; writeFailureReason puts it in words.
inline constexpr int kNotARegularFile = -1;

// Writes the bytes beside the target, syncs them and renames them over the
// target, so that a reader sees the old file or the new one, never a part.
// A new file gets 0666 less the umask; a replaced file keeps its owner, group
// and permissions, and a symbolic link keeps pointing at it (the new file goes
// beside the real target). Only a regular file is replaced: a folder is
// refused with EISDIR, anything else with kNotARegularFile, and left as it
// is. A target that nobody may write (no write bit at all, whoever runs the
// program), a folder that nobody may write, or a target that this user may
// not write is refused with EACCES. On failure the target is as it was and
// no temporary file remains. Returns 0, or the errno of the step that failed.
//
// The temporary file is hidden beside the target and says whose it is:
// ".<target name>.<host>.<pid>.<random>.rendo-tmp". One left by a process
// that was killed is removed at the next write into that folder, when its
// host is this one and its process no longer runs.
int writeFileAtomically(const std::string& path, std::string_view bytes);

// True when the file at path holds these bytes already and
// writeFileAtomically would be allowed to replace it: writing them again
// would change nothing but its time, and costs a sync. A write that would
// be refused is never skipped, so that it is still reported.
bool holdsAlready(const std::string& path, std::string_view bytes);

// The same for a file too large to hold in memory whole: produce writes the
// bytes into the sink. An exception from produce (a stop request included)
// leaves no temporary file and passes on to the caller.
int writeFileAtomically(const std::string& path, const std::function<void(FileSink&)>& produce);

// What a copy takes over from its source.
struct CopiedAttributes {
    mode_t mode;
    timespec accessed;
    timespec modified;
};

// A copy made whole or not at all, in the same way: the new file gets the
// source's permissions and times and replaces a regular file or a symbolic
// link itself (not what it points to) at the path, read-only or not, as the
// shell's copy does. A folder, device, FIFO or socket at the path is refused
// as above.
int writeCopyAtomically(const std::string& path, const std::function<void(FileSink&)>& produce,
                        const CopiedAttributes& source);

// Why a write failed, as a Japanese sentence for a message that names the
// file.
std::string writeFailureReason(int code);

}  // namespace rendo
