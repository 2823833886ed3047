// The one check of a finished run of the program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "process.hpp"

namespace nyt {

// What a run must end with: its standard output ("\n" for each line end)
// and its exit status.
struct Expected {
    std::string out;
    int status;
};

// The run ended by exit with the expected status, wrote exactly the expected
// bytes (each "\n" as the target's line end) and nothing on stderr. Outputs
// of megabytes are compared without printing them whole.
inline void expect_exit(const Result& r, const Expected& e)
{
    ASSERT_TRUE(r.exited) << describe(r);
    EXPECT_EQ(r.status, e.status);
    const std::string out = with_eol(e.out);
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

}  // namespace nyt
