#pragma once

#include <string>
#include <string_view>

namespace rendo::fb::wire {

// Our connections speak SJIS_0208: CP932 bytes travel to and from the server.
// These are the only places where this layer changes the encoding of a text.

// SQL text and parameter values; throws DatabaseError naming what when the
// text has no CP932 form.
std::string toWire(std::string_view utf8, std::string_view what);

// Column values and names. A byte sequence that is not CP932 becomes U+FFFD:
// one odd byte in a register must not make the whole row unreadable.
std::string fromWire(std::string_view cp932);

// Texts the server writes itself (messages, service output, file names):
// file names are UTF-8 on this platform while object names in messages come
// in the connection's CP932, so valid UTF-8 is kept and anything else is read
// as CP932.
std::string fromServer(std::string_view bytes);

bool isValidUtf8(std::string_view bytes) noexcept;

}  // namespace rendo::fb::wire
