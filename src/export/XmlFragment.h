#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rendo {

// Elements of the intermediate file written out in their final bytes as they
// are made, into an unnamed temporary file: the part of a document that is
// too large to keep in memory (the rows of a schedule). Names and values go
// through the same checks and escapings as TXmlSaveDoc's, so a fragment
// added to a document (TXmlSaveDoc::AddFragment) gives the bytes the same
// elements added to the document itself would give. Failures throw
// XmlSaveError. A fragment that is dropped leaves nothing behind, also when
// the process is killed.
class XmlFragment {
public:
    // The temporary file is made in folder (the system's temporary folder
    // when empty).
    explicit XmlFragment(const std::string& folder);
    ~XmlFragment();
    XmlFragment(const XmlFragment&) = delete;
    XmlFragment& operator=(const XmlFragment&) = delete;

    // Opens an element inside the open one (or at the top); an empty
    // attribute name writes no attribute.
    void StartElement(std::string_view name, std::string_view attributeName,
                      std::string_view attributeValue);
    // A whole element with its text, inside the open one.
    void AddTextNode(std::string_view name, std::string_view text, std::string_view attributeName,
                     std::string_view attributeValue);
    void EndElement();

    bool empty() const;
    bool complete() const;
    std::uint64_t size() const;
    // Hands the bytes to out in large pieces; only when complete().
    void copyTo(const std::function<void(std::string_view)>& out) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace rendo
