#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// A dialog the framework starts by name: it takes Name=Value lines, then
// runs and answers 1 when the user confirmed.
class IProcessForm {
public:
    virtual ~IProcessForm() = default;
    virtual std::int32_t Execute(std::uint8_t mode) = 0;
    virtual void SetParams(const std::vector<std::string>& params) = 0;
};

using ProcessFactory = std::function<std::unique_ptr<IProcessForm>()>;

// Registers a dialog under name (compared without regard to ASCII case);
// a later registration of the same name wins.
void registerProcess(const std::string& name, ProcessFactory factory);
// Forgets a registration (windows that go away, tests).
void unregisterProcess(const std::string& name);

inline constexpr const char* kNoProcessInterfaceMessage =
    "処理を起動するためのインターフェースが実装されていません。\r"
    "ライブラリのロードに失敗した可能性があります。";

// Starts the dialog registered under name with the parameter text (lines
// separated by "\r"), adding "FormStyle=0" for mode 0 and "FormStyle=2" for
// mode 1; answers its Execute value. -1 for an empty name, while another
// dialog is being started through it, or when no dialog is registered under
// the name (then with the interface message).
std::int32_t ProcessHook(std::string_view name, std::int32_t mode, std::string_view parameterText);

}  // namespace rendo
