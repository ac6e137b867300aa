#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// Whether an operator has the shared server's data sets taken and kept
// automatically. The accounting product's settings table has no place for
// it; it is kept per operator in a settings file of this program in the
// installation's INI folder (IniDir), so the wizard and the command share it.

std::string sharedTransferSettingsFile();

// False when nothing is recorded for the operator.
bool loadSharedAutoTransfer(std::int32_t operatorCode);

// Records it whole or not at all; false with error set when it could not be
// saved.
bool saveSharedAutoTransfer(std::int32_t operatorCode, bool automatic, std::string& error);

}  // namespace rendo
