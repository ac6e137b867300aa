#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace rendo {

// How an exporter failure reaches the user: the message and its detail, shown
// as two lines; NoAssets and SiblingNotice are notices, every other code an
// error.
class EDataExportError : public std::runtime_error {
public:
    // The numbers are the ones the export run and the sibling links test.
    enum class ErrorCode : std::int32_t {
        // An asset without acquisition date; the builder turns it into its
        // own failure.
        MissingAcquisitionDate = 4,
        // Raised by the sibling links' exporters only; a notice like NoAssets.
        SiblingNotice = 6,
        // Reading the register failed; the builder has shown why.
        ReadFailed = 7,
        // A text bound for the file holds a control character that XML
        // cannot carry.
        UnwritableText = 8,
        // A sum or product of amounts leaves the range of the amount type.
        AmountOutOfRange = 9,
        // The register holds no asset of the six schedules.
        NoAssets = 16,
        // A business prefix outside the BASIC table.
        UnknownPrefix = 256,
    };

    EDataExportError(const std::string& message, std::string detail, ErrorCode code)
        : std::runtime_error(message), m_detail(std::move(detail)), m_code(code)
    {
    }

    const std::string& Detail() const { return m_detail; }
    ErrorCode Code() const { return m_code; }
    // Notices leave the run open for another try; errors end it.
    bool isNotice() const
    {
        return m_code == ErrorCode::NoAssets || m_code == ErrorCode::SiblingNotice;
    }

private:
    std::string m_detail;
    ErrorCode m_code;
};

}  // namespace rendo
