// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// glibc 2.36-9+deb12u14's <sys/pidfd.h> (Debian 12's main suite) lacks
// __BEGIN_DECLS, so C++ would give pidfd_open C++ linkage and the link
// would fail; the fixed header's own extern "C" nests harmlessly. What it
// includes, <fcntl.h> and <csignal>'s siginfo_t, comes first, outside.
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

// Milliseconds left until the deadline, for poll; 0 once it has passed.
int ms_until(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void set_nonblocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        fail("fcntl");
    }
}

// A pipe whose ends the children do not inherit unless handed over.
void make_pipe(int& read_end, int& write_end)
{
    int p[2];
    if (::pipe2(p, O_CLOEXEC) < 0) {
        fail("pipe2");
    }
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

// A temporary file of this test's own, unlinked at once.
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

std::string read_whole(int fd)
{
    std::string text;
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        fail("lseek");
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Starts the target with fds as its standard input, output and error (-1
// leaves one closed). The child leads a process group of its own, so that
// killing it also kills any helper it started; on a terminal, a session of
// its own with that terminal as its controlling one.
Child spawn(const Options& options, const std::array<int, 3>& fds, bool terminal)
{
    // All that allocates happens before the fork.
    std::vector<std::string> words = target().command;
    words.insert(words.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        if (terminal) {
            ::setsid();
            ::ioctl(fds[0], TIOCSCTTY, 0);
        } else {
            ::setpgid(0, 0);
        }
        // The driver ignores SIGPIPE; the program gets the default back
        // unless the test asks otherwise.
        (void)std::signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        // The driver keeps 0, 1 and 2 open, so no fds[k] is k itself.
        for (std::size_t k = 0; k < fds.size(); ++k) {
            const int fd = static_cast<int>(k);
            if (fds[k] < 0) {
                ::close(fd);
            } else {
                ::dup2(fds[k], fd);
            }
        }
        if (options.address_space) {
            const struct rlimit limit = {*options.address_space, *options.address_space};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (options.file_size) {
            // A write past the limit then fails with EFBIG instead of a signal.
            (void)std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {*options.file_size, *options.file_size};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // No core files from tests that provoke a failure.
        const struct rlimit no_core = {0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::execvp(argv.front(), argv.data());
        ::_exit(127);
    }
    const int pidfd = ::pidfd_open(pid, 0);
    if (pidfd < 0) {
        fail("pidfd_open");
    }
    return {pid, pidfd};
}

// Waits for the child to end until the deadline, killing it then, and
// records how it ended.
void reap(Child& child, Result& result, Clock::time_point deadline)
{
    pollfd ended = {child.pidfd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, ms_until(deadline));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        result.timed_out = true;
        ::kill(-child.pid, SIGKILL);
        ::kill(child.pid, SIGKILL);
    }
    int wstatus = 0;
    if (::waitpid(child.pid, &wstatus, 0) < 0) {
        fail("waitpid");
    }
    if (!result.timed_out) {
        result.exited = WIFEXITED(wstatus);
        result.status = result.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
    }
    close_fd(child.pidfd);
    child.pid = -1;
}

// Appends what fd has now to text; false once it reports the end (or an
// error, such as EIO from a terminal master whose slave has gone).
bool drain(int fd, std::string& text)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

}  // namespace

Target& target()
{
    static Target t;
    return t;
}

std::string with_eol(const std::string& text)
{
    if (!target().windows) {
        return text;
    }
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') {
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

Result run(const std::string& input, const Options& options)
{
    const auto deadline = Clock::now() + options.timeout;

    int in = -1;    // the child's stdin
    int feed = -1;  // the parent's end of a stdin pipe
    switch (options.in) {
    case Stdin::File:
        in = temp_file(input);
        break;
    case Stdin::Pipe:
        make_pipe(in, feed);
        break;
    case Stdin::Closed:
        break;
    case Stdin::Directory:
        in = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (in < 0) {
            fail("open /");
        }
        break;
    }

    int out = -1;       // the child's stdout
    int collect = -1;   // the parent's end of a stdout pipe
    int out_file = -1;  // the parent's copy of a stdout file
    switch (options.out) {
    case Stdout::Pipe:
        make_pipe(collect, out);
        break;
    case Stdout::File:
        out_file = temp_file("");
        out = ::fcntl(out_file, F_DUPFD_CLOEXEC, 3);
        if (out < 0) {
            fail("fcntl F_DUPFD_CLOEXEC");
        }
        break;
    case Stdout::Closed:
        break;
    case Stdout::BrokenPipe: {
        int unread = -1;
        make_pipe(unread, out);
        ::close(unread);  // nobody will ever read what the program writes
        break;
    }
    case Stdout::DevFull:
        out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (out < 0) {
            fail("open /dev/full");
        }
        break;
    }
    // Stderr is a pipe, which a file size limit meant for stdout leaves alone.
    int err = -1;
    int err_collect = -1;
    make_pipe(err_collect, err);

    Child child = spawn(options, {in, out, err}, false);
    close_fd(in);
    close_fd(out);
    close_fd(err);
    set_nonblocking(err_collect);
    // What is fed next: the input, then the endless bytes over and over.
    const bool hold = options.endless && options.endless->empty();
    const std::string* source =
        input.empty() && options.endless && !hold ? &*options.endless : &input;
    if (feed >= 0 && input.empty() && !options.endless) {
        close_fd(feed);
    }
    if (feed >= 0) {
        set_nonblocking(feed);
    }
    if (collect >= 0) {
        set_nonblocking(collect);
    }

    // Feeds and collects until the child ends: a program that has exited can
    // leave its output open in a background helper (an emulator's server),
    // so the end of the output may never come.
    Result result;
    std::size_t fed = 0;
    for (bool ended = false; !ended && ms_until(deadline) > 0;) {
        // poll skips the slots whose descriptor is negative: closed, or held
        // open with nothing more to write.
        const bool feeding = feed >= 0 && fed < source->size();
        pollfd slots[4] = {{child.pidfd, POLLIN, 0},
                           {feeding ? feed : -1, POLLOUT, 0},
                           {collect, POLLIN, 0},
                           {err_collect, POLLIN, 0}};
        if (::poll(slots, 4, ms_until(deadline)) < 0 && errno != EINTR) {
            fail("poll");
        }
        ended = slots[0].revents != 0;
        if (slots[1].revents != 0) {
            const ssize_t n = ::write(feed, source->data() + fed, source->size() - fed);
            if (n > 0) {
                fed += static_cast<std::size_t>(n);
            }
            if (fed == source->size() && options.endless && !hold) {
                source = &*options.endless;
                fed = 0;
            }
            // EPIPE: the program stopped reading, as it may.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) ||
                (fed == source->size() && !options.endless)) {
                close_fd(feed);
            }
        }
        if (collect >= 0 && (slots[2].revents != 0 || ended) && !drain(collect, result.out)) {
            close_fd(collect);
        }
        if (err_collect >= 0 && (slots[3].revents != 0 || ended) &&
            !drain(err_collect, result.err)) {
            close_fd(err_collect);
        }
    }
    close_fd(feed);
    close_fd(collect);
    close_fd(err_collect);
    reap(child, result, deadline);
    if (out_file >= 0) {
        result.out = read_whole(out_file);
        close_fd(out_file);
    }
    return result;
}

Session::Session(Kind kind, bool sigpipe_ignored) : kind_(kind)
{
    Options options;
    options.sigpipe_ignored = sigpipe_ignored;
    err_fd_ = temp_file("");
    if (kind == Kind::Pipes) {
        int in = -1;
        int out = -1;
        make_pipe(in, in_fd_);
        make_pipe(out_fd_, out);
        child_ = spawn(options, {in, out, err_fd_}, false);
        close_fd(in);
        close_fd(out);
    } else {
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) < 0) {
            fail("openpty");
        }
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        // A terminal as a person's shell leaves it: canonical input with
        // echo, Enter read as a line end, output line ends as CR LF.
        termios tio{};
        if (::tcgetattr(slave, &tio) < 0) {
            fail("tcgetattr");
        }
        tio.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
        tio.c_iflag |= ICRNL;
        tio.c_oflag |= OPOST | ONLCR;
        if (::tcsetattr(slave, TCSANOW, &tio) < 0) {
            fail("tcsetattr");
        }
        child_ = spawn(options, {slave, slave, err_fd_}, true);
        ::close(slave);
        in_fd_ = master;
        out_fd_ = master;
    }
    set_nonblocking(out_fd_);
}

Session::~Session()
{
    if (child_.pid > 0) {
        ::kill(-child_.pid, SIGKILL);
        ::waitpid(child_.pid, nullptr, 0);
    }
    close_fd(child_.pidfd);
    if (in_fd_ != out_fd_) {
        close_fd(in_fd_);
    }
    close_fd(out_fd_);
    close_fd(err_fd_);
}

// Reads what has arrived by the deadline; false once nothing more can come.
bool Session::read_some(Clock::time_point deadline)
{
    if (eof_ || ms_until(deadline) == 0) {
        return false;
    }
    pollfd slots[2] = {{out_fd_, POLLIN, 0}, {child_.pidfd, POLLIN, 0}};
    if (::poll(slots, 2, ms_until(deadline)) < 0 && errno != EINTR) {
        fail("poll");
    }
    if (slots[0].revents != 0 && !drain(out_fd_, transcript_)) {
        eof_ = true;
    }
    if (slots[1].revents != 0) {
        // Ended; an emulator's helper may still hold the output open.
        drain(out_fd_, transcript_);
        eof_ = true;
    }
    return !eof_;
}

std::string Session::read_until(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    bool more = true;
    for (;;) {
        const auto at = transcript_.find(text, consumed_);
        if (at != std::string::npos || !more) {
            const std::size_t end = at != std::string::npos ? at + text.size() : transcript_.size();
            std::string head = transcript_.substr(consumed_, end - consumed_);
            consumed_ = end;
            return head;
        }
        more = read_some(deadline);
    }
}

void Session::send(const std::string& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(in_fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write to the program");
        }
        done += static_cast<std::size_t>(n);
    }
}

void Session::close_input()
{
    if (kind_ == Kind::Pipes) {
        close_fd(in_fd_);
    } else {
        send("\x04");  // the terminal's end-of-file character at a line start
    }
}

void Session::close_output()
{
    if (out_fd_ != in_fd_) {
        close_fd(out_fd_);
    }
}

Result Session::finish(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (read_some(deadline)) {
    }
    Result result;
    reap(child_, result, deadline);
    result.out = transcript_;
    result.err = read_whole(err_fd_);
    return result;
}

}  // namespace nyt
