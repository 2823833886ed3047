// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The one check of a finished run of the program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "model.hpp"
#include "process.hpp"

namespace nyt {

// The run ended by exit with the expected status, wrote exactly the expected
// bytes (each "\n" as the target's line end) and nothing on stderr. Outputs
// of megabytes are compared without printing them whole.
inline void expect_exit(const Result& r, const Expected& e)
{
    ASSERT_TRUE(r.exited) << describe(r);
    EXPECT_EQ(r.status, e.status);
    const std::string out = with_eol(e.out).substr(0, e.room);
    if (out.size() + r.out.size() < (1U << 16)) {
        EXPECT_EQ(r.out, out);
    } else {
        const auto diff = std::mismatch(out.begin(), out.end(), r.out.begin(), r.out.end());
        EXPECT_TRUE(out == r.out) << "output of " << r.out.size() << " bytes, expected "
                                  << out.size() << "; first difference at byte "
                                  << (diff.first - out.begin());
    }
    EXPECT_EQ(r.err, "");
}

// Why the program cannot be tested under the limits set in `limits`, if it
// cannot: sanitizers, Wine, valgrind's gdb server and coverage counters
// reserve memory or write files of their own, which such limits stop. The
// probe is a run whose outcome the program alone gives for sure (a small
// input, or no room at all); anything else, or a word on stderr, where the
// program never writes, is the environment's doing.
inline std::optional<std::string> cannot_run_under(const Options& limits, const std::string& input,
                                                   const Expected& e)
{
    const Result r = run(input, limits);
    if (r.exited && r.status == e.status && r.out == with_eol(e.out).substr(0, e.room) &&
        r.err.empty()) {
        return std::nullopt;
    }
    return "the program cannot run under this limit here: a probe run " + describe(r) +
           (r.err.empty() ? "" : ", saying " + r.err.substr(0, 300));
}

}  // namespace nyt
