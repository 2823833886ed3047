// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Runs the program under test as a child process and checks how it ended.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace nyt {

// Set by main: an optional emulator (such as wine), then the program.
inline struct Target {
    std::vector<std::string> command;
    bool windows = false;  // a Windows build: CR LF line ends, and Ctrl-Z ends text-mode input
} target;

// Every "\n" of text as CR LF when crlf.
std::string with_eol(const std::string& text, bool crlf = target.windows);

// Terminal: a pseudo-terminal, which takes stdout too.
enum class Stdin { Pipe, File, Closed, Directory, Terminal };
// File: read back at the end; with file_size, a disk that fills up there.
enum class Stdout { Pipe, File, Closed, DevFull, BrokenPipe };

struct Options {
    Stdin in = Stdin::Pipe;
    Stdout out = Stdout::Pipe;
    bool sigpipe_ignored = false;  // a write to a pipe nobody reads then fails instead
    // After the input, these bytes over and over, like `yes`; empty: the input is held open
    // with nothing more in it, like a user who never answers.
    std::optional<std::string> endless{};
    std::vector<std::string> args{};
    std::optional<rlim_t> address_space{};  // RLIMIT_AS, in bytes
    std::optional<rlim_t> file_size{};      // RLIMIT_FSIZE, in bytes
    std::chrono::milliseconds timeout{20000};
};

struct Result {
    std::string out;
    std::string err;
    bool exited = false;  // by exit rather than a signal
    int status = -1;      // the exit status, else the signal number
    bool timed_out = false;
};
std::string describe(const Result& r);

// A running program: the test feeds it, reads its output as it comes and reaps it.
class Session {
public:
    explicit Session(const Options& options = {}, std::string input = "");
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The output after what earlier calls returned, up to the end of `text` (or all there is
    // when the program ends or the timeout passes).
    std::string read_until(const std::string& text);
    void send(const std::string& bytes);
    void close_input();  // once all that was sent is written; a terminal gets its Ctrl-D
    void close_output();
    // Waits for the end; `out` is all the output, from the banner on.
    Result finish();

private:
    bool step(std::chrono::steady_clock::time_point deadline);

    Options options_;
    pid_t pid_ = -1;
    int pidfd_ = -1;  // readable once the program has ended
    int feed_ = -1;
    int collect_ = -1;
    int errors_ = -1;
    int out_file_ = -1;
    std::string pending_;  // to feed, of which fed_ bytes are written
    std::size_t fed_ = 0;
    bool closing_ = false;
    bool ended_ = false;
    Result result_;
    std::size_t consumed_ = 0;  // of result_.out, by read_until
};

// Runs the program to its end with input as its whole stdin, followed by options.endless.
Result run(std::string input, const Options& options = {});

// How a run must end: its stdout ("\n" for each line end), of which only the first `room`
// bytes as the target writes them where there is no room for more, and its status.
struct Expected {
    std::string out;
    int status;
    std::size_t room = std::string::npos;
};

// Ended by exit with the expected status and bytes, and nothing on stderr.
void expect_exit(const Result& r, const Expected& e);

// Why the program cannot be tested under `limits` here, if so: sanitizers, Wine, valgrind and
// coverage reserve memory or write files. Any other outcome of the probe is their doing.
std::optional<std::string> cannot_run_under(const Options& limits, const std::string& input,
                                            const Expected& e);

}  // namespace nyt
