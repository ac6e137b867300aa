/*
 * Builds the layer's exception from a message and the server's status codes, and tells whether a
 * code appears anywhere in the gds vector.
 */
#include "firebird/DatabaseError.h"

#include <algorithm>
#include <utility>

namespace rendo::fb {

DatabaseError::DatabaseError(const std::string& message, std::int32_t sqlCode, std::string sqlState,
                             std::vector<std::int32_t> gdsCodes)
    : std::runtime_error(message),
      m_sqlCode(sqlCode),
      m_sqlState(std::move(sqlState)),
      m_gdsCodes(std::move(gdsCodes))
{
}

bool DatabaseError::hasCode(std::int32_t gdsCode) const noexcept
{
    // A linear search; a failure raised by the layer itself has no gds codes and matches nothing.
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), gdsCode) != m_gdsCodes.end();
}

}  // namespace rendo::fb
