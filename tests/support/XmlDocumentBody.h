#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "export/XmlSaveDoc.h"

namespace rendo::test {

// The declaration every intermediate file starts with.
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// The document element of the saved bytes, without declaration and line ends.
inline std::string documentBody(const TXmlSaveDoc& doc)
{
    const std::string bytes = doc.SaveToBytes();
    EXPECT_EQ(bytes.substr(0, kXmlDeclaration.size()), kXmlDeclaration);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    return bytes.substr(kXmlDeclaration.size(), bytes.size() - kXmlDeclaration.size() - 2);
}

}  // namespace rendo::test
