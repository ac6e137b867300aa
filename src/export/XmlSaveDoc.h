#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rendo {

class XmlFragment;

// An element of a TXmlSaveDoc's document; valid while the writer lives. A
// default-constructed node is "no parent".
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(void* element) : m_element(element) {}
    explicit operator bool() const { return m_element != nullptr; }
    void* element() const { return m_element; }

private:
    void* m_element = nullptr;
};

// The document could not be built or saved: a name the XML model rejects, a
// text the file's encoding cannot hold, a file that cannot be written. The
// message is Japanese and names the cause.
class XmlSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when text holds a character below U+0020 other than TAB, LF and CR
// (NUL included): an XML file cannot carry it, and the importing program
// could not read a file holding one, so the writer refuses such a name or
// value.
bool hasForbiddenControlCharacter(std::string_view text);

// The writer of the intermediate file: one in-memory document built in
// creation order and saved as CP932 bytes behind a declaration naming
// Shift_JIS, with no whitespace added between elements. Text arguments are
// UTF-8; every name and value passes through EscapeXmlText first, so the file
// holds markup characters escaped twice, the form the importing program
// reads. A name or value with a forbidden control character
// (hasForbiddenControlCharacter) throws XmlSaveError naming where it was to
// go.
class TXmlSaveDoc {
public:
    TXmlSaveDoc(std::string_view version, std::string_view encoding, std::string_view standalone);
    ~TXmlSaveDoc();
    TXmlSaveDoc(const TXmlSaveDoc&) = delete;
    TXmlSaveDoc& operator=(const TXmlSaveDoc&) = delete;

    XmlNode AddRootNode(std::string_view name, std::string_view namespaceUri);
    // With no parent, appends to the document element. An empty attribute
    // name writes no attribute.
    XmlNode AddNode(XmlNode parent, std::string_view name, std::string_view attributeName,
                    std::string_view attributeValue);
    void AddTextNode(XmlNode parent, std::string_view name, std::string_view text,
                     std::string_view attributeName, std::string_view attributeValue);

    // Elements made apart (in any order of making) that the file holds at
    // this place, after the children added so far. An empty fragment adds
    // nothing; one with an element still open is refused.
    void AddFragment(XmlNode parent, std::unique_ptr<XmlFragment> fragment);
    // A fragment whose temporary file lies in the spool folder: best on the
    // file system of the file to be saved, which must have room for it
    // anyway. The system's temporary folder until one is set.
    std::unique_ptr<XmlFragment> NewFragment() const;
    void SetSpoolFolder(const std::string& folder);

    static std::string EscapeXmlText(std::string_view text);

    // The whole file as it would be saved: declaration and document, CP932.
    std::string SaveToBytes() const;
    // Writes the file whole or not at all: a failure leaves an existing file
    // at path as it was and nothing beside it. Throws XmlSaveError.
    void SaveToFile(const std::string& path) const;

private:
    struct Document;
    std::unique_ptr<Document> m_document;
    std::string m_spoolFolder;
};

}  // namespace rendo
