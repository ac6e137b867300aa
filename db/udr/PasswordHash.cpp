/*
 * Derives and checks password hashes with PBKDF2-HMAC-SHA256 through OpenSSL, using a 16-byte salt
 * and a 32-byte digest. Results are stored as text in four '$'-separated fields: scheme, iteration
 * count, salt in hex and digest in hex. hash draws a random salt, while hashWithSalt takes the
 * caller's raw salt bytes. verify parses the stored text, derives the digest again with the same
 * salt and count, and compares the two in constant time.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>

namespace rendo::udr::password {
namespace {

constexpr std::string_view kScheme = "PBKDF2-SHA256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

using Digest = std::array<unsigned char, kHashBytes>;

// Lower-case hex, two characters per byte: 0xA5 becomes "a5".
std::string toHex(const unsigned char* data, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0F]);
    }
    return text;
}

// Accepts both upper- and lower-case digits; -1 marks any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <std::size_t N>
bool fromHex(std::string_view text, std::array<unsigned char, N>& out)
{
    // Exactly two characters per byte: a 16-byte salt needs 32 characters and a digest needs 64.
    if (text.size() != N * 2)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

bool derive(std::string_view password, const unsigned char* salt, unsigned iterations, Digest& out)
{
    // A count of zero, a count above kMaxIterations, or a password too long for OpenSSL's int
    // length is refused before deriving.
    if (iterations == 0 || iterations > kMaxIterations || password.size() > INT_MAX)
        return false;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(kSaltBytes), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

// Example: 100000 iterations give "PBKDF2-SHA256$100000$" followed by 32 hex salt characters, '$',
// and 64 hex digest characters.
std::string format(unsigned iterations, const unsigned char* salt, const Digest& digest)
{
    std::string text(kScheme);
    text += '$';
    text += std::to_string(iterations);
    text += '$';
    text += toHex(salt, kSaltBytes);
    text += '$';
    text += toHex(digest.data(), digest.size());
    return text;
}

// Splits off the text up to the next '$'.
std::string_view nextField(std::string_view& rest)
{
    // With no '$' left, the whole rest is the field and rest becomes empty.
    const std::size_t end = rest.find('$');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return field;
}

}  // namespace

std::optional<std::string> hashWithSalt(std::string_view password, std::string_view salt,
                                        unsigned iterations)
{
    // The salt is taken as raw bytes and must be exactly 16 of them; hex text is not accepted
    // here.
    if (salt.size() != kSaltBytes)
        return std::nullopt;
    const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.data());
    Digest digest{};
    if (!derive(password, saltBytes, iterations, digest))
        return std::nullopt;
    return format(iterations, saltBytes, digest);
}

std::optional<std::string> hash(std::string_view password, unsigned iterations)
{
    std::array<unsigned char, kSaltBytes> salt{};
    // If the random generator fails, no hash is produced.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return std::nullopt;
    Digest digest{};
    if (!derive(password, salt.data(), iterations, digest))
        return std::nullopt;
    return format(iterations, salt.data(), digest);
}

bool verify(std::string_view password, std::string_view stored) noexcept
{
    try {
        // Exactly three separators means exactly four fields.
        if (std::count(stored.begin(), stored.end(), '$') != 3)
            return false;
        std::string_view rest = stored;
        if (nextField(rest) != kScheme)
            return false;
        const std::string_view iterationText = nextField(rest);
        unsigned iterations = 0;
        const auto [end, error] = std::from_chars(
            iterationText.data(), iterationText.data() + iterationText.size(), iterations);
        // The whole field must be digits: "", "+5" and a count that overflows unsigned are all
        // refused.
        if (error != std::errc() || end != iterationText.data() + iterationText.size())
            return false;
        std::array<unsigned char, kSaltBytes> salt{};
        Digest expected{};
        if (!fromHex(nextField(rest), salt))
            return false;
        const std::string_view hashText = nextField(rest);
        if (!rest.empty() || !fromHex(hashText, expected))
            return false;
        Digest actual{};
        // derive applies the same limits, so stored text with a count above kMaxIterations never
        // verifies.
        if (!derive(password, salt.data(), iterations, actual))
            return false;
        // CRYPTO_memcmp takes the same time wherever the first differing byte lies.
        return CRYPTO_memcmp(actual.data(), expected.data(), actual.size()) == 0;
    } catch (...) {
        // Any exception, such as from a failed allocation, counts as a mismatch.
        return false;
    }
}

}  // namespace rendo::udr::password
