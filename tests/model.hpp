// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// An independent statement of what the dialog must write for a given
// input, used as the oracle for random and fuzz-found inputs.
#pragma once

#include <string>

#include "dialog_text.hpp"

namespace nyt {

// `windows`: the input as a Windows text-mode read sees it, ending at the
// first Ctrl-Z byte.
Expected model(const std::string& input, bool windows);

}  // namespace nyt
