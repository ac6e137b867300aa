#pragma once

namespace rendo {

class TDM;

// Sets the module's open and close bookkeeping of the data information: at
// connect the data set is recorded as in use by the operator, at close as
// free (stand-alone: in its information file), and on request the data list
// row is rewritten from the company database.
void installDataBookkeeping(TDM& module);

}  // namespace rendo
