#pragma once

class QKeyEvent;

namespace rendo::gui {

// The character a key adds to the incremental search of a list's code
// column (letters, digits, the numeric pad and the punctuation keys of the
// Japanese keyboard); 0 for any other key.
char incrementalCharacter(const QKeyEvent* event);

}  // namespace rendo::gui
