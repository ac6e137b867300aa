#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace rendo {

// How an exporter failure reaches the user: the message and its detail, shown
// as two lines; codes 16 and 6 are notices, every other code an error.
class EDataExportError : public std::runtime_error {
public:
    EDataExportError(const std::string& message, std::string detail, std::int32_t code)
        : std::runtime_error(message), m_detail(std::move(detail)), m_code(code)
    {
    }

    const std::string& Detail() const { return m_detail; }
    std::int32_t Code() const { return m_code; }
    // Notices leave the run open for another try; errors end it.
    bool isNotice() const { return m_code == 16 || m_code == 6; }

private:
    std::string m_detail;
    std::int32_t m_code;
};

}  // namespace rendo
