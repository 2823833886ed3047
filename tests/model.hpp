// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// An independent statement of what the dialog must write for a given
// input, used as the oracle for random and fuzz-found inputs.
#pragma once

#include <cstddef>
#include <string>

namespace nyt {

// What a run must end with: its standard output ("\n" for each line end),
// of which only the first `room` bytes as the target writes them where the
// output has no room for more, and its exit status. The model gives one for
// any input; a test may state one for its own case.
struct Expected {
    std::string out;
    int status;
    std::size_t room = std::string::npos;
};

// `windows`: the input as a Windows text-mode read sees it, ending at the
// first Ctrl-Z byte.
Expected model(const std::string& input, bool windows);

}  // namespace nyt
