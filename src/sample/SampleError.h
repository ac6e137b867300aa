#pragma once

#include <stdexcept>
#include <string>

namespace rendo::sample {

// Every failure of the sample tool: a Japanese message for the user and,
// where there is one, the underlying cause (a Firebird or file system
// message) as detail.
class SampleError : public std::runtime_error {
public:
    explicit SampleError(const std::string& message, std::string detail = {})
        : std::runtime_error(message), m_detail(std::move(detail))
    {
    }
    const std::string& detail() const noexcept { return m_detail; }

private:
    std::string m_detail;
};

}  // namespace rendo::sample
