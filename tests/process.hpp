// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Runs the program under test as a child process, either in one batch (all
// of standard input given up front) or as an interactive session driven one
// answer at a time over pipes or a pseudo-terminal.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace nyt {

// The command that starts the program: an optional emulator (such as wine)
// followed by the program's path. Set once from the test driver's main.
struct Target {
    std::vector<std::string> command;
    bool windows = false;  // a Windows build: text-mode console I/O, CR LF line ends
};
Target& target();

// Replaces every "\n" of text with the target's line end (CR LF on Windows).
std::string with_eol(const std::string& text);

enum class Stdin { File, Pipe, Closed, Directory };
// File: a temporary file, read back when the run ends; with a file size
// limit, a disk that fills up there.
enum class Stdout { Pipe, File, Closed, DevFull, BrokenPipe };

struct Options {
    Stdin in = Stdin::Pipe;
    Stdout out = Stdout::Pipe;
    // After the input, these bytes again and again until the program ends,
    // like `yes`; empty: the input stays open with nothing more to read,
    // like a user who never answers.
    std::optional<std::string> endless;
    bool sigpipe_ignored = false;         // a write to a pipe nobody reads fails instead
    std::vector<std::string> args;        // extra command-line arguments
    std::optional<rlim_t> address_space;  // RLIMIT_AS for the child, in bytes
    std::optional<rlim_t> file_size;      // RLIMIT_FSIZE, in bytes: writes past it fail
    std::chrono::milliseconds timeout{20000};
};

struct Result {
    std::string out;
    std::string err;
    bool exited = false;  // ended by exit rather than a signal
    int status = -1;      // exit status when exited, else the signal number
    bool timed_out = false;
};

// A human-readable account of how the child ended, for failure messages.
std::string describe(const Result& r);

// Runs the program to completion with input as its whole standard input.
Result run(const std::string& input, const Options& options = {});

// A started child: its pid, and a descriptor that polls readable once it
// has ended.
struct Child {
    pid_t pid = -1;
    int pidfd = -1;
};

// An interactive run: the test reads what the program has written so far,
// waits for an expected text, and answers.
class Session {
public:
    enum class Kind { Pipes, Terminal };
    // With `sigpipe_ignored`, a write to a pipe nobody reads fails instead.
    explicit Session(Kind kind, bool sigpipe_ignored = false);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads until the output so far ends with `text` (after what earlier
    // calls consumed) or the timeout passes; returns the bytes read.
    std::string read_until(const std::string& text, std::chrono::milliseconds timeout);
    void send(const std::string& bytes) const;
    void close_input();
    // Stops reading the program's output, as a reader that has gone.
    void close_output();
    // Reads to the end of the output and reaps the child; the result's `out`
    // is everything the session read, from the banner on.
    Result finish(std::chrono::milliseconds timeout);

private:
    bool read_some(std::chrono::steady_clock::time_point deadline);

    Kind kind_;
    int in_fd_ = -1;   // to the child's stdin (the terminal master for Kind::Terminal)
    int out_fd_ = -1;  // from the child's stdout
    int err_fd_ = -1;  // a temporary file that takes the child's stderr
    Child child_;
    std::string transcript_;    // everything read so far
    std::size_t consumed_ = 0;  // how much of it read_until has returned
    bool eof_ = false;
};

}  // namespace nyt
