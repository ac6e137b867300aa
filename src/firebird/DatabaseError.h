#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rendo::fb {

// Every failure of the Firebird layer. An error of the server or the client
// library carries its status vector: the Firebird error code (the first gds
// code), the SQL code, the SQLSTATE and every gds code of the vector, so that
// a caller can tell a code that is not the first one (a missing file inside a
// longer vector). A failure the layer detects itself (a parameter name that is
// not in the statement, a text without a Shift_JIS form) has error code 0, SQL
// code 0 and no gds codes. what() is the formatted message in UTF-8.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, std::int32_t sqlCode = 0,
                           std::string sqlState = {}, std::vector<std::int32_t> gdsCodes = {});

    std::int32_t errorCode() const noexcept { return m_gdsCodes.empty() ? 0 : m_gdsCodes.front(); }
    std::int32_t sqlCode() const noexcept { return m_sqlCode; }
    const std::string& sqlState() const noexcept { return m_sqlState; }
    const std::vector<std::int32_t>& gdsCodes() const noexcept { return m_gdsCodes; }
    bool hasCode(std::int32_t gdsCode) const noexcept;

private:
    std::int32_t m_sqlCode;
    std::string m_sqlState;
    std::vector<std::int32_t> m_gdsCodes;
};

}  // namespace rendo::fb
