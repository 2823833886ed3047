// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The test driver: --emulator=WORD... (the command to run the program through), --windows (a
// Windows build); NYILVANTARTAS_TEST_PROGRAM names another program, such as a packaged one.
#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

// Debian 12's <sys/pidfd.h> lacks __BEGIN_DECLS, which would give pidfd_open C++ linkage;
// the fixed header's own extern "C" nests harmlessly.
extern "C" {
#include <sys/pidfd.h>
}

namespace nyt {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int checked(int fd, const std::string& what)
{
    if (fd < 0) {
        fail(what);
    }
    return fd;
}

int dup_fd(int fd)
{
    return checked(::fcntl(fd, F_DUPFD_CLOEXEC, 0), "dup");
}

// A pipe whose ends no child inherits unless handed over.
void make_pipe(int& read_end, int& write_end)
{
    int p[2];
    checked(::pipe2(p, O_CLOEXEC), "pipe2");
    read_end = p[0];
    write_end = p[1];
}

void close_fd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A temporary file of the test's own, unlinked at once.
int temp_file(const std::string& contents)
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/nyt-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0 || ::unlink(path.c_str()) < 0 ||
        ::write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()) ||
        ::lseek(fd, 0, SEEK_SET) < 0) {
        fail("temporary file " + path);
    }
    return fd;
}

// Appends what fd has now to text; false at its end or an error (EIO: a terminal's slave gone).
bool drain(int fd, std::string& text)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return n < 0 && errno == EAGAIN;
        }
    }
}

void set_limit(int resource, rlim_t bytes)
{
    const rlimit limit = {bytes, bytes};
    ::setrlimit(resource, &limit);
}

}  // namespace

std::string with_eol(const std::string& text, bool crlf)
{
    std::string converted;
    for (const char c : text) {
        if (c == '\n' && crlf) {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

std::string describe(const Result& r)
{
    if (r.timed_out) {
        return "timed out";
    }
    if (r.exited) {
        return "exited with status " + std::to_string(r.status);
    }
    return "killed by signal " + std::to_string(r.status) + " (" + strsignal(r.status) + ")";
}

Session::Session(const Options& options, std::string input)
    : options_(options), pending_(std::move(input))
{
    // All that allocates happens before the fork.
    std::vector<std::string> words = target.command;
    words.insert(words.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv(words.size() + 1);  // the last stays nullptr
    std::transform(words.begin(), words.end(), argv.begin(), [](std::string& w) {
        return w.data();
    });

    int fds[3] = {-1, -1, -1};  // the child's stdin, stdout and stderr; -1 leaves one closed
    if (options.in == Stdin::Pipe) {
        make_pipe(fds[0], feed_);
    } else if (options.in == Stdin::File) {
        fds[0] = temp_file(pending_);
    } else if (options.in == Stdin::Directory) {
        fds[0] = checked(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), "open /");
    }
    if (options.in == Stdin::Terminal) {
        // As a shell leaves it: canonical input with echo, Enter a line end, output CR LF.
        termios tio{};
        if (::openpty(&collect_, &fds[0], nullptr, nullptr, nullptr) < 0 ||
            ::tcgetattr(fds[0], &tio) < 0) {
            fail("openpty");
        }
        ::fcntl(collect_, F_SETFD, FD_CLOEXEC);
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        tio.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
        tio.c_iflag |= ICRNL;
        tio.c_oflag |= OPOST | ONLCR;
        checked(::tcsetattr(fds[0], TCSANOW, &tio), "tcsetattr");
        feed_ = dup_fd(collect_);
        fds[1] = dup_fd(fds[0]);
    } else if (options.out == Stdout::Pipe) {
        make_pipe(collect_, fds[1]);
    } else if (options.out == Stdout::File) {
        out_file_ = temp_file("");
        fds[1] = dup_fd(out_file_);
    } else if (options.out == Stdout::DevFull) {
        fds[1] = checked(::open("/dev/full", O_WRONLY | O_CLOEXEC), "open /dev/full");
    } else if (options.out == Stdout::BrokenPipe) {
        make_pipe(collect_, fds[1]);
        close_fd(collect_);
    }
    // A pipe, which a file size limit meant for stdout leaves alone.
    make_pipe(errors_, fds[2]);

    pid_ = ::fork();
    checked(pid_, "fork");
    if (pid_ == 0) {
        // Its own process group, so that a kill reaches its helpers; on a terminal, a session.
        if (options.in == Stdin::Terminal) {
            ::setsid();
            ::ioctl(fds[0], TIOCSCTTY, 0);
        } else {
            ::setpgid(0, 0);
        }
        (void)std::signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        // The driver keeps 0, 1 and 2 open, so no fds[k] is k itself.
        for (int k = 0; k < 3; ++k) {
            (void)(fds[k] < 0 ? ::close(k) : ::dup2(fds[k], k));
        }
        if (options.address_space) {
            set_limit(RLIMIT_AS, *options.address_space);
        }
        if (options.file_size) {
            (void)std::signal(SIGXFSZ, SIG_IGN);  // a write past it then fails with EFBIG
            set_limit(RLIMIT_FSIZE, *options.file_size);
        }
        set_limit(RLIMIT_CORE, 0);  // no core files from provoked failures
        ::execvp(argv.front(), argv.data());
        ::_exit(127);
    }
    pidfd_ = checked(::pidfd_open(pid_, 0), "pidfd_open");
    for (int& fd : fds) {
        close_fd(fd);
    }
    for (const int fd : {feed_, collect_, errors_}) {
        if (fd >= 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) {
            fail("fcntl");
        }
    }
}

Session::~Session()
{
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int* fd : {&pidfd_, &feed_, &collect_, &errors_, &out_file_}) {
        close_fd(*fd);
    }
}

// One round of feeding and collecting; false once the program has ended (an emulator's server
// may hold its output open) or the deadline has passed.
bool Session::step(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (ended_ || left.count() <= 0) {
        return false;
    }
    if (fed_ == pending_.size() && options_.endless) {
        pending_ = *options_.endless;
        fed_ = 0;
    }
    if (fed_ == pending_.size() && closing_) {
        close_fd(feed_);
    }
    // poll skips a negative descriptor: closed, or nothing to write to it.
    pollfd slots[4] = {{pidfd_, POLLIN, 0},
                       {fed_ < pending_.size() ? feed_ : -1, POLLOUT, 0},
                       {collect_, POLLIN, 0},
                       {errors_, POLLIN, 0}};
    if (::poll(slots, 4, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        fail("poll");
    }
    ended_ = slots[0].revents != 0;
    if (slots[1].revents != 0) {
        const ssize_t n = ::write(feed_, pending_.data() + fed_, pending_.size() - fed_);
        if (n > 0) {
            fed_ += static_cast<std::size_t>(n);
        } else if (errno != EAGAIN && errno != EINTR) {
            close_fd(feed_);  // EPIPE: the program stopped reading, as it may
        }
    }
    if (collect_ >= 0 && (slots[2].revents != 0 || ended_) && !drain(collect_, result_.out)) {
        close_fd(collect_);
    }
    if (errors_ >= 0 && (slots[3].revents != 0 || ended_) && !drain(errors_, result_.err)) {
        close_fd(errors_);
    }
    return !ended_;
}

std::string Session::read_until(const std::string& text)
{
    const auto deadline = Clock::now() + options_.timeout;
    std::size_t at = 0;
    const std::string& out = result_.out;
    while ((at = out.find(text, consumed_)) == std::string::npos && step(deadline)) {
    }
    const std::size_t end = at == std::string::npos ? out.size() : at + text.size();
    std::string head = out.substr(consumed_, end - consumed_);
    consumed_ = end;
    return head;
}

void Session::send(const std::string& bytes)
{
    pending_.erase(0, fed_);
    fed_ = 0;
    pending_ += bytes;
}

void Session::close_input()
{
    if (options_.in == Stdin::Terminal) {
        send("\x04");  // the end-of-file character, at a line start
    } else {
        closing_ = true;
    }
}

void Session::close_output()
{
    close_fd(collect_);
}

Result Session::finish()
{
    const auto deadline = Clock::now() + options_.timeout;
    while (step(deadline)) {
    }
    Result& r = result_;
    r.timed_out = !ended_;
    if (r.timed_out) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
    }
    int wstatus = 0;
    checked(::waitpid(pid_, &wstatus, 0), "waitpid");
    pid_ = -1;
    if (!r.timed_out) {
        r.exited = WIFEXITED(wstatus);
        r.status = r.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
    }
    if (out_file_ >= 0) {
        (void)::lseek(out_file_, 0, SEEK_SET);  // a failure shows as output missing
        drain(out_file_, r.out);
    }
    return r;
}

Result run(std::string input, const Options& options)
{
    Session session(options, std::move(input));
    if (!options.endless) {
        session.close_input();
    }
    return session.finish();
}

void expect_exit(const Result& r, const Expected& e)
{
    ASSERT_TRUE(r.exited) << describe(r);
    EXPECT_EQ(r.status, e.status);
    const std::string out = with_eol(e.out).substr(0, e.room);
    if (out.size() + r.out.size() < (1U << 16)) {
        EXPECT_EQ(r.out, out);
    } else {  // megabytes are not printed whole
        const auto diff = std::mismatch(out.begin(), out.end(), r.out.begin(), r.out.end());
        EXPECT_TRUE(out == r.out) << "output of " << r.out.size() << " bytes, expected "
                                  << out.size() << "; first difference at byte "
                                  << (diff.first - out.begin());
    }
    EXPECT_EQ(r.err, "");
}

std::optional<std::string> cannot_run_under(const Options& limits, const std::string& input,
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

int main(int argc, char** argv)
{
    // CI may start the driver with 0, 1 or 2 closed: no pipe may take those numbers.
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) < 0) {
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
    }
    (void)std::signal(SIGPIPE, SIG_IGN);  // a program may stop reading its input pipe
    testing::InitGoogleTest(&argc, argv);
    constexpr std::string_view emulator = "--emulator=";
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.starts_with(emulator)) {
            nyt::target.command.push_back(arg.substr(emulator.size()));
        } else if (arg == "--windows") {
            nyt::target.windows = true;
        } else {
            (void)std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            return 2;
        }
    }
    const char* packaged = std::getenv("NYILVANTARTAS_TEST_PROGRAM");
    nyt::target.command.emplace_back(packaged != nullptr ? packaged : NYILVANTARTAS_PROGRAM);
    return RUN_ALL_TESTS();
}
