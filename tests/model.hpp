// An independent statement of what the dialog must write for a given
// input, used as the oracle for random and fuzz-found inputs.
#pragma once

#include <string>

namespace nyt {

// What a run must end with: its standard output ("\n" for each line end)
// and its exit status.
struct Expected {
    std::string out;
    int status;
};

// `windows`: the input as a Windows text-mode read sees it, ending at the
// first Ctrl-Z byte.
Expected model(const std::string& input, bool windows);

}  // namespace nyt
