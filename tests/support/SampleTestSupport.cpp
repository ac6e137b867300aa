#include "support/SampleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>

#include "sample/ToolFirebirdEnvironment.h"

namespace rendo::sample::test {
namespace {

// One Firebird root for the whole test process, as the tool makes one for
// its run: the engine reads it at the first database call.
class SampleEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "");
        m_engine = std::make_unique<ToolFirebirdEnvironment>(buildResources().udrFolder);
    }
    void TearDown() override { m_engine.reset(); }

private:
    std::unique_ptr<ToolFirebirdEnvironment> m_engine;
};

[[maybe_unused]] const auto* const kEngine =
    ::testing::AddGlobalTestEnvironment(new SampleEngineEnvironment);

}  // namespace

SampleResources buildResources()
{
    SampleResources resources = locateSampleResources();
    checkSampleResources(resources);
    return resources;
}

std::vector<std::string> folderListing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void Digest::add(const std::string& text)
{
    for (char c : text) {
        m_value ^= static_cast<unsigned char>(c);
        m_value *= 1099511628211ull;
    }
    // A separator byte, so that "ab","c" and "a","bc" differ.
    m_value ^= 0xFF;
    m_value *= 1099511628211ull;
}

}  // namespace rendo::sample::test
