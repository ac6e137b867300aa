/*
 * Elements are turned into their final bytes as they are added, in one of two modes. A fragment
 * made with a folder gathers them in a 1 MiB buffer and spills them into an unnamed temporary
 * file. A fragment made with a FileSink appends them straight to a save under way, after running
 * beforeFirstWrite once. StartElement, AddTextNode and EndElement keep a stack of open names and a
 * flag for an unfinished start tag, and write through startTag, append and appendEscaped. copyTo
 * flushes the buffer and reads the file back with pread, and only once every element is ended.
 */
#include "export/XmlFragment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"
#include "export/XmlSaveDoc.h"
#include "export/XmlText.h"

namespace rendo {
namespace {

using namespace xmltext;

// Both the spool buffer and the read chunk in copyTo are this size.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

std::string temporaryFolder(const std::string& folder)
{
    // The caller's folder wins; an unset or empty TMPDIR falls back to /tmp.
    if (!folder.empty()) {
        return folder;
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string spoolFailure(int error)
{
    return "中間ファイルの一時データを書き込めませんでした。\r" + writeFailureReason(error);
}

// An unnamed file in folder: nothing to clean up, whatever ends the process.
// Where the file system has no unnamed files, a named one is removed at once.
FileDescriptor unnamedFile(const std::string& folder)
{
    // With O_TMPFILE the path names a directory, and the file made in it has no name.
    FileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file.isOpen()) {
        return file;
    }
    // Only these errors are taken as a lack of O_TMPFILE support and retried with a named file;
    // any other failure, such as a denied permission, is thrown.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw XmlSaveError(spoolFailure(errno));
    }
    // mkostemp replaces the six X's in place, which is why the string's own buffer is passed.
    std::string path = folder + "/.rendo-spool.XXXXXX";
    file.reset(::mkostemp(path.data(), O_CLOEXEC));
    if (!file.isOpen()) {
        throw XmlSaveError(spoolFailure(errno));
    }
    ::unlink(path.c_str());
    return file;
}

}  // namespace

struct XmlFragment::State {
    // In place: the file being saved, and what must be written before the
    // fragment's first byte.
    FileSink* direct = nullptr;
    std::function<void()> beforeFirstWrite;
    FileDescriptor file;
    // Not zeroed: a fragment is made for each schedule.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::size_t used = 0;
    // written counts bytes already in the file or sink, and used counts bytes still in the buffer;
    // empty() and size() add the two.
    std::uint64_t written = 0;
    // Looks names up by string_view without making a string.
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, CheckedName, StringHash, std::equal_to<>> names;
    // The names of the open elements, innermost last.
    std::vector<const CheckedName*> open;
    // The innermost open element's start tag still lacks its end: ">" when
    // something goes inside, "/>" when it ends empty.
    bool startTagOpen = false;

    void flush()
    {
        if (direct != nullptr) {
            return;
        }
        // Loops over short writes and retries on EINTR; after a flush the buffer starts again at
        // 0.
        std::size_t done = 0;
        while (done < used) {
            const ssize_t n = ::write(file.get(), buffer.get() + done, used - done);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw XmlSaveError(spoolFailure(errno));
            }
            done += static_cast<std::size_t>(n);
        }
        written += used;
        used = 0;
    }

    void append(std::string_view bytes)
    {
        if (direct != nullptr) {
            if (beforeFirstWrite) {
                // The callback is swapped out before it is called, so it runs at most once, even
                // if it throws.
                std::exchange(beforeFirstWrite, nullptr)();
            }
            direct->append(bytes);
            written += bytes.size();
            return;
        }
        while (!bytes.empty()) {
            // A value longer than the free space goes in pieces, with a flush each time the buffer
            // fills.
            if (used == capacity) {
                flush();
            }
            const std::size_t n = std::min(bytes.size(), capacity - used);
            std::memcpy(buffer.get() + used, bytes.data(), n);
            used += n;
            bytes.remove_prefix(n);
        }
    }

    void appendEscaped(std::string_view bytes, ValueKind kind)
    {
        const std::size_t size = escapedSize(bytes, kind);
        // The escaped size equals the raw size only when no escaping is needed, so the bytes go in
        // unchanged.
        if (size == bytes.size()) {
            append(bytes);
            return;
        }
        // The flush gives the escaped form a contiguous space; in direct mode flush returns at
        // once.
        if (direct != nullptr || size > capacity - used) {
            flush();
        }
        if (direct == nullptr && size <= capacity - used) {
            writeEscaped(buffer.get() + used, bytes, kind);
            used += size;
        } else {
            // Direct mode, or a value too large for an empty buffer, builds the escaped string
            // first.
            append(escapedString(bytes, kind));
        }
    }

    // The rows name the same few elements over and over, from the same
    // strings: a name is found again by where the caller keeps it, checked
    // by its bytes, before it is looked up by hash.
    struct Recent {
        const char* data = nullptr;
        const std::string* key = nullptr;
        const CheckedName* name = nullptr;
    };
    // (address * 0x9E3779B97F4A7C15) >> 55 keeps the top 9 bits of the 64-bit product, which gives
    // 2^9 = 512 slots.
    std::array<Recent, 512> recent{};  // 512: the shift above

    const CheckedName& elementName(std::string_view raw)
    {
        const auto address =
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(raw.data()));
        Recent& slot = recent[(address * 0x9E3779B97F4A7C15u) >> 55];
        // The bytes are compared as well, because the same address may later hold other text. A
        // collision only overwrites the slot.
        if (slot.data == raw.data() && *slot.key == raw) {
            return *slot.name;
        }
        auto found = names.find(raw);
        if (found == names.end()) {
            // checkedName throws for a refused name before emplace runs, so a refused name is
            // never stored.
            found = names.emplace(std::string(raw), checkedName(raw, elementNameText)).first;
        }
        // The pointers stay valid, because unordered_map nodes do not move when the table
        // rehashes.
        slot = Recent{raw.data(), &found->first, &found->second};
        return found->second;
    }

    // Attribute names share the table: a name's checks do not depend on
    // where it stands, only the message does.
    const CheckedName& attributeName(const CheckedName& element, std::string_view raw)
    {
        // An attribute name found here reuses the checks of whichever use stored it first; only
        // its message mentions the element.
        if (auto found = names.find(raw); found != names.end()) {
            return found->second;
        }
        return names
            .emplace(std::string(raw), checkedName(raw,
                                                   [&](const std::string& escaped) {
                                                       return attributeNameText(element.utf8,
                                                                                escaped);
                                                   }))
            .first->second;
    }

    void closeStartTag()
    {
        if (startTagOpen) {
            append(">");
            startTagOpen = false;
        }
    }

    // "<name attribute="value"", checked before anything is written.
    void startTag(const CheckedName& name, std::string_view attributeName,
                  std::string_view attributeValue)
    {
        // The attribute name and value are converted before closeStartTag, so a refusal leaves the
        // output exactly as it was.
        const CheckedName* attribute = nullptr;
        std::optional<Cp932Value> value;
        if (!attributeName.empty()) {
            attribute = &this->attributeName(name, attributeName);
            value.emplace(attributeValue, [&] {
                return "要素" + quoted(name.utf8) + "の属性" +
                       quoted(TXmlSaveDoc::EscapeXmlText(attributeName));
            });
        }
        closeStartTag();
        append("<");
        append(name.cp932);
        if (attribute != nullptr) {
            append(" ");
            append(attribute->cp932);
            append("=\"");
            appendEscaped(value->bytes(), ValueKind::Attribute);
            append("\"");
        }
    }
};

XmlFragment::XmlFragment(const std::string& folder) : m_state(std::make_unique<State>())
{
    m_state->file = unnamedFile(temporaryFolder(folder));
    // make_unique_for_overwrite leaves the 1 MiB uninitialised.
    m_state->buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    m_state->capacity = kBufferSize;
}

XmlFragment::XmlFragment(FileSink& sink, std::function<void()> beforeFirstWrite)
    : m_state(std::make_unique<State>())
{
    m_state->direct = &sink;
    m_state->beforeFirstWrite = std::move(beforeFirstWrite);
}

XmlFragment::~XmlFragment() = default;

void XmlFragment::StartElement(std::string_view name, std::string_view attributeName,
                               std::string_view attributeValue)
{
    State& state = *m_state;
    const CheckedName& checked = state.elementName(name);
    state.startTag(checked, attributeName, attributeValue);
    // A pointer into the names map, kept until EndElement pops it.
    state.open.push_back(&checked);
    state.startTagOpen = true;
}

void XmlFragment::AddTextNode(std::string_view name, std::string_view text,
                              std::string_view attributeName, std::string_view attributeValue)
{
    State& state = *m_state;
    // Unlike StartElement, a text node needs an open parent; a fragment's top level holds only
    // elements with children.
    if (state.open.empty()) {
        throw XmlSaveError("要素" + quoted(name) + "の親が指定されていません。");
    }
    const CheckedName& checked = state.elementName(name);
    // The text is converted before startTag writes anything, so an unconvertible value writes
    // nothing.
    const Cp932Value value(text, [&] { return "要素" + quoted(checked.utf8) + "の値"; });
    state.startTag(checked, attributeName, attributeValue);
    // Empty text gives "<X/>", the same form the document uses for a leaf without text.
    if (text.empty()) {
        state.append("/>");
        return;
    }
    state.append(">");
    state.appendEscaped(value.bytes(), ValueKind::Text);
    state.append("</");
    state.append(checked.cp932);
    state.append(">");
}

void XmlFragment::EndElement()
{
    State& state = *m_state;
    if (state.open.empty()) {
        throw XmlSaveError("終了する要素がありません。");
    }
    // Nothing went inside the element, so it ends as "<X/>" rather than with an end tag.
    if (state.startTagOpen) {
        state.append("/>");
        state.startTagOpen = false;
    } else {
        state.append("</");
        state.append(state.open.back()->cp932);
        state.append(">");
    }
    state.open.pop_back();
}

bool XmlFragment::empty() const
{
    return m_state->written + m_state->used == 0;
}

bool XmlFragment::complete() const
{
    return m_state->open.empty();
}

std::uint64_t XmlFragment::size() const
{
    return m_state->written + m_state->used;
}

void XmlFragment::copyTo(const std::function<void(std::string_view)>& out) const
{
    State& state = *m_state;
    if (!state.open.empty()) {
        throw XmlSaveError("終了していない要素があります。");
    }
    // A direct fragment's bytes are in the save's file already, and no spool file exists to read.
    if (state.direct != nullptr) {
        throw XmlSaveError("書き出し済みの要素は写せません。");
    }
    // After flushing, the file holds every byte; pread reads from a given position and leaves the
    // file offset alone.
    state.flush();
    const auto chunk = std::make_unique_for_overwrite<char[]>(kBufferSize);
    for (std::uint64_t at = 0; at < state.written;) {
        const ssize_t n =
            ::pread(state.file.get(), chunk.get(), kBufferSize, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 bytes before reaching written means the file is shorter than its count, and
        // is reported as EIO.
        if (n <= 0) {
            throw XmlSaveError(spoolFailure(n < 0 ? errno : EIO));
        }
        out(std::string_view(chunk.get(), static_cast<std::size_t>(n)));
        at += static_cast<std::uint64_t>(n);
    }
}

}  // namespace rendo
