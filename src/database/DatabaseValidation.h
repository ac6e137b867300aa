#pragma once

#include <string>
#include <vector>

#include "firebird/DatabaseError.h"

namespace rendo {

// What a validation of a database file found. NotRun: the check itself
// could not be made (refused, the file in use or missing, the service out of
// reach), so nothing is known about the file.
enum class ValidationOutcome { Sound, Damaged, NotRun };

struct DatabaseValidation {
    ValidationOutcome outcome = ValidationOutcome::NotRun;
    // Why the check did not run: the failure's own message.
    std::string reason;
};

// Whether the lines a validation printed report a finding: an error line,
// or a count of errors above 0. Progress lines ("Validation started",
// "Relation 128 (T)") and a summary of 0 errors are no finding.
bool validationOutputFindsDamage(const std::vector<std::string>& lines);

// Whether a validation that ended in error did so because it found the file
// damaged (its summary of findings, or a file the engine finds corrupt),
// rather than because it could not run.
bool validationErrorFindsDamage(const fb::DatabaseError& error);

}  // namespace rendo
