#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rendo::udr {

// Operator passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in one
// self-describing text, so the work factor can be raised later without
// invalidating stored hashes:
//   PBKDF2-SHA256$<iterations>$<salt, 32 hex digits>$<hash, 64 hex digits>
// Firebird 3 has no cryptographic hash of its own (HASH() is a 64-bit
// checksum), so the server's plugin computes them.
namespace password {

inline constexpr unsigned kDefaultIterations = 600000;
// A stored value asking for more is treated as damaged rather than letting it
// stall every logon.
inline constexpr unsigned kMaxIterations = 10000000;

// A new hash with a fresh random salt; nullopt when the system has no
// randomness to give or the iteration count is out of range.
std::optional<std::string> hash(std::string_view password,
                                unsigned iterations = kDefaultIterations);

// The hash with a given salt (16 bytes); for fixed test vectors and base data.
std::optional<std::string> hashWithSalt(std::string_view password, std::string_view salt,
                                        unsigned iterations);

// True when the password matches the stored text; false for a wrong password
// and for a stored text that is not of the form above.
bool verify(std::string_view password, std::string_view stored) noexcept;

}  // namespace password
}  // namespace rendo::udr
