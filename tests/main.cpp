// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Test driver: runs the dialog tests against the program built with it, or
// the one that NYILVANTARTAS_TEST_PROGRAM names (such as the exe taken out
// of a package). Arguments:
//   --emulator=CMD     run it through CMD (repeat for CMD's own arguments)
//   --windows          the program is a Windows build: text-mode output
//                      writes CR LF for a line end, and Ctrl-Z ends input
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "process.hpp"

int main(int argc, char** argv)
{
    // Tests may be started with 0, 1 or 2 closed (CI gives no stdin); the
    // pipes they create must not land on those numbers.
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) < 0) {
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
    }
    // A program that stops reading early closes its end of the input pipe.
    (void)std::signal(SIGPIPE, SIG_IGN);

    testing::InitGoogleTest(&argc, argv);

    const char* packaged = std::getenv("NYILVANTARTAS_TEST_PROGRAM");
    const std::string program = packaged != nullptr ? packaged : NYILVANTARTAS_PROGRAM;
    std::vector<std::string> emulator;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.rfind("--emulator=", 0) == 0) {
            emulator.push_back(arg.substr(std::strlen("--emulator=")));
        } else if (arg == "--windows") {
            nyt::target().windows = true;
        } else {
            (void)std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            return 2;
        }
    }
    nyt::target().command = emulator;
    nyt::target().command.push_back(program);
    return RUN_ALL_TESTS();
}
