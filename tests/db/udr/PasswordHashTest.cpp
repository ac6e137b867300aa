/*
 * Tests PBKDF2-SHA256 password hashing, where a stored text has the form
 * PBKDF2-SHA256$iterations$salt$digest. hashWithSalt with a fixed salt must reproduce known stored
 * texts exactly, while hash draws a fresh salt for each call. verify recomputes the digest from
 * the fields of a stored text. The malformed cases require verify to return false for any change
 * to that format.
 */
#include <gtest/gtest.h>

#include "PasswordHash.h"

namespace rendo::udr::password {
namespace {

// Computed independently (Python's hashlib.pbkdf2_hmac).
constexpr const char* kOneRound =
    "PBKDF2-SHA256$1$73616c7473616c7473616c7473616c74$"
    "b13d6697e99cd6d1745da097ee03e4be501341e76fe9161a788de3d4cd0be219";
// Same password and salt as kOneRound but with 4096 iterations, so only the iteration field and
// the digest differ.
constexpr const char* kManyRounds =
    "PBKDF2-SHA256$4096$73616c7473616c7473616c7473616c74$"
    "16e35b12b41f465ca64d069578d750059775ccad5df3ad53d6b204acb122d1ee";

TEST(PasswordHashTest, MatchesAnIndependentImplementation)
{
    EXPECT_EQ(hashWithSalt("password", "saltsaltsaltsalt", 1), kOneRound);
    EXPECT_EQ(hashWithSalt("password", "saltsaltsaltsalt", 4096), kManyRounds);
}

TEST(PasswordHashTest, VerifiesOnlyTheRightPassword)
{
    EXPECT_TRUE(verify("password", kManyRounds));
    // A change of letter case, an empty password or a trailing blank each fail, so any change to
    // the password's bytes fails.
    EXPECT_FALSE(verify("Password", kManyRounds));
    EXPECT_FALSE(verify("", kManyRounds));
    EXPECT_FALSE(verify("password ", kManyRounds));
}

TEST(PasswordHashTest, EveryHashHasItsOwnSalt)
{
    // The same password hashed twice gives different texts because each call draws its own salt,
    // and each text still verifies.
    const auto first = hash("秘密のパスワード", 1000);
    const auto second = hash("秘密のパスワード", 1000);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(verify("秘密のパスワード", *first));
    EXPECT_TRUE(verify("秘密のパスワード", *second));
    // rfind starting at 0 tests the prefix: the stored text begins with the algorithm name and the
    // iteration count that was asked for.
    EXPECT_EQ(first->rfind("PBKDF2-SHA256$1000$", 0), 0u);
}

TEST(PasswordHashTest, RefusesWorkFactorsOutOfRange)
{
    // Zero iterations, one above kMaxIterations and a five-character salt each give nullopt
    // instead of a hash.
    EXPECT_EQ(hash("x", 0), std::nullopt);
    EXPECT_EQ(hash("x", kMaxIterations + 1), std::nullopt);
    EXPECT_EQ(hashWithSalt("x", "short", 1), std::nullopt);
}

TEST(PasswordHashTest, MalformedStoredTextsNeverMatch)
{
    const std::string salt = "73616c7473616c7473616c7473616c74";
    const std::string digest = "b13d6697e99cd6d1745da097ee03e4be501341e76fe9161a788de3d4cd0be219";
    // Each case breaks one part: empty or plain text, another algorithm name, an empty,
    // non-numeric, zero, negative or too-large count, a salt two characters short, a digest one
    // short, a non-hex last digit, or extra fields after the digest.
    for (const std::string& stored :
         {std::string(), std::string("password"), "PBKDF2-SHA1$1$" + salt + "$" + digest,
          "PBKDF2-SHA256$$" + salt + "$" + digest, "PBKDF2-SHA256$one$" + salt + "$" + digest,
          "PBKDF2-SHA256$0$" + salt + "$" + digest, "PBKDF2-SHA256$-1$" + salt + "$" + digest,
          "PBKDF2-SHA256$99999999999$" + salt + "$" + digest,
          "PBKDF2-SHA256$1$" + salt.substr(2) + "$" + digest,
          "PBKDF2-SHA256$1$" + salt + "$" + digest.substr(1),
          "PBKDF2-SHA256$1$" + salt + "$" + digest.substr(0, 63) + "g",
          "PBKDF2-SHA256$1$" + salt + "$" + digest + "$",
          "PBKDF2-SHA256$1$" + salt + "$" + digest + "$00"}) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(verify("password", stored));
    }
    // Control case: the same fields unbroken do verify, so each failure above comes from its
    // damage alone.
    EXPECT_TRUE(verify("password", "PBKDF2-SHA256$1$" + salt + "$" + digest));
}

}  // namespace
}  // namespace rendo::udr::password
