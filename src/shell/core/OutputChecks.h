#pragma once

#include <string>

namespace rendo {

// Why an output file is refused on the file page (and by the command).
enum class OutputProblem {
    None,
    // Empty, ending in a folder delimiter, or naming "." or "..".
    NoFileName,
    // Directly in the root folder, the system drive of this platform.
    DirectlyInRoot,
    // A folder, device, FIFO or socket (or a link to one) stands at the
    // path: the file would take its place.
    NotAFile,
};

struct OutputCheck {
    OutputProblem problem = OutputProblem::None;
    // Where the file really goes: absolute, "." and ".." folded, the
    // folder's symbolic links resolved as far as the folder exists. Empty for
    // NoFileName.
    std::string path;
};

// The checks of the output file, applied to the path the file will really
// have, so that a relative text ("../../x.xml", remembered from a run in
// another folder) or a folder link cannot slip past them. A name without a
// folder lies in the documents folder; any other relative text is taken from
// the current folder, as the file is written.
OutputCheck checkOutputFile(const std::string& exportFile, const std::string& documentsFolder);

// The warning for NotAFile, naming the path.
std::string notAFileMessage(const std::string& path);

}  // namespace rendo
