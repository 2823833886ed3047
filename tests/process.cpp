#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace nyt {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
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

// An unlinked temporary file of this test's own, so parallel tests never
// share one.
int temp_file(const std::string& contents)
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                       "/nyilvantartas-test-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        fail("mkostemp " + path);
    }
    ::unlink(path.c_str());
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            fail("write temp file");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        fail("lseek");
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

// Everything the child needs, built before fork so that the child only
// calls async-signal-safe functions.
struct Exec {
    std::vector<std::string> strings;
    std::vector<char*> argv;
    std::vector<std::string> env_strings;
    std::vector<char*> envp;

    explicit Exec(const Options& options)
    {
        strings = target().command;
        strings.insert(strings.end(), options.args.begin(), options.args.end());
        for (auto& s : strings) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        for (char** e = environ; *e != nullptr; ++e) {
            env_strings.emplace_back(*e);
        }
        env_strings.insert(env_strings.end(), options.env.begin(), options.env.end());
        for (auto& s : env_strings) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
    }
};

// In the child: puts fds in place of 0, 1 and 2 (-1 closes it), applies the
// limits and execs. Never returns.
[[noreturn]] void exec_child(const Exec& exec, const Options& options, const int (&fds)[3])
{
    // The driver ignores SIGPIPE; the program must get the default back.
    ::signal(SIGPIPE, SIG_DFL);
    for (int k = 0; k < 3; ++k) {
        if (fds[k] < 0) {
            ::close(k);
        } else if (fds[k] == k) {
            ::fcntl(k, F_SETFD, 0);  // keep it across exec
        } else {
            ::dup2(fds[k], k);
        }
    }
    if (options.address_space) {
        const struct rlimit limit = {*options.address_space, *options.address_space};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    // No core files from tests that provoke a failure.
    const struct rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::execvpe(exec.argv[0], exec.argv.data(), exec.envp.data());
    ::_exit(127);
}

// Records how the child ended, once it has: true when it was reaped now.
bool reaped_now(pid_t pid, Result& result)
{
    int wstatus = 0;
    const pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
    if (r < 0 && errno != EINTR) {
        fail("waitpid");
    }
    if (r != pid) {
        return false;
    }
    result.exited = WIFEXITED(wstatus);
    result.status = result.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
    return true;
}

// Waits for the child until the deadline, then kills it.
void reap(pid_t pid, Result& result, Clock::time_point deadline)
{
    while (!reaped_now(pid, result)) {
        if (Clock::now() >= deadline) {
            result.timed_out = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
    Result result;
    const Exec exec(options);
    const auto deadline = Clock::now() + options.timeout;

    int child_in = -1;
    int feed = -1;  // the parent's end of a stdin pipe
    switch (options.in) {
    case Stdin::File:
        child_in = temp_file(input);
        break;
    case Stdin::Pipe:
        make_pipe(child_in, feed);
        break;
    case Stdin::Closed:
        break;
    case Stdin::Directory:
        child_in = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child_in < 0) {
            fail("open /");
        }
        break;
    }

    int child_out = -1;
    int out_read = -1;
    switch (options.out) {
    case Stdout::Pipe:
        make_pipe(out_read, child_out);
        break;
    case Stdout::Closed:
        break;
    case Stdout::BrokenPipe: {
        int unread = -1;
        make_pipe(unread, child_out);
        ::close(unread);  // nobody will ever read what the program writes
        break;
    }
    case Stdout::DevFull:
        child_out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (child_out < 0) {
            fail("open /dev/full");
        }
        break;
    }

    int err_read = -1;
    int child_err = -1;
    make_pipe(err_read, child_err);

    const int fds[3] = {child_in, child_out, child_err};
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        exec_child(exec, options, fds);
    }
    close_fd(child_in);
    close_fd(child_out);
    close_fd(child_err);

    std::size_t fed = 0;
    if (feed >= 0) {
        set_nonblocking(feed);
        if (input.empty()) {
            close_fd(feed);
        }
    }
    if (out_read >= 0) {
        set_nonblocking(out_read);
    }
    set_nonblocking(err_read);

    bool reaped = false;
    while (out_read >= 0 || err_read >= 0 || feed >= 0) {
        if (Clock::now() >= deadline) {
            break;
        }
        pollfd pfds[3];
        nfds_t count = 0;
        int* owners[3];
        for (int* fd : {&feed, &out_read, &err_read}) {
            if (*fd >= 0) {
                pfds[count] = {*fd, static_cast<short>(fd == &feed ? POLLOUT : POLLIN), 0};
                owners[count++] = fd;
            }
        }
        const int ready = ::poll(pfds, count, 20);
        if (ready < 0 && errno != EINTR) {
            fail("poll");
        }
        for (nfds_t k = 0; k < count; ++k) {
            if (pfds[k].revents == 0) {
                continue;
            }
            int& fd = *owners[k];
            if (&fd == &feed) {
                const ssize_t n = ::write(feed, input.data() + fed, input.size() - fed);
                if (n > 0) {
                    fed += static_cast<std::size_t>(n);
                }
                // EPIPE: the program stopped reading, as it may.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == input.size()) {
                    close_fd(feed);
                }
            } else if (!drain(fd, &fd == &out_read ? result.out : result.err)) {
                close_fd(fd);
            }
        }
        if (!reaped && (out_read >= 0 || err_read >= 0)) {
            // A program that has exited can leave its pipes open in a
            // background helper (an emulator's server): take what is there
            // and stop waiting for an end that will not come.
            if (reaped_now(pid, result)) {
                reaped = true;
                if (out_read >= 0) {
                    drain(out_read, result.out);
                }
                drain(err_read, result.err);
                break;
            }
        }
    }
    close_fd(feed);
    close_fd(out_read);
    close_fd(err_read);
    if (!reaped) {
        reap(pid, result, deadline);
    }
    return result;
}

Session::Session(Kind kind) : kind_(kind)
{
    const Options options;
    const Exec exec(options);
    const int err_file = temp_file("");
    if (kind == Kind::Pipes) {
        int in[2];
        int out[2];
        make_pipe(in[0], in[1]);
        make_pipe(out[0], out[1]);
        const int fds[3] = {in[0], out[1], err_file};
        pid_ = ::fork();
        if (pid_ < 0) {
            fail("fork");
        }
        if (pid_ == 0) {
            ::setpgid(0, 0);
            exec_child(exec, options, fds);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_fd_ = in[1];
        out_fd_ = out[0];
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
        const int fds[3] = {slave, slave, err_file};
        pid_ = ::fork();
        if (pid_ < 0) {
            fail("fork");
        }
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            exec_child(exec, options, fds);
        }
        ::close(slave);
        in_fd_ = master;
        out_fd_ = master;
    }
    err_fd_ = err_file;
    set_nonblocking(out_fd_);
}

Session::~Session()
{
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (in_fd_ != out_fd_) {
        close_fd(in_fd_);
    }
    close_fd(out_fd_);
    close_fd(err_fd_);
}

bool Session::read_some(Clock::time_point deadline)
{
    if (eof_) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd pfd = {out_fd_, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
        fail("poll");
    }
    if (ready > 0 && !drain(out_fd_, pending_)) {
        eof_ = true;
    }
    return true;
}

std::string Session::read_until(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto at = pending_.find(text);
        if (at != std::string::npos) {
            std::string head = pending_.substr(0, at + text.size());
            pending_.erase(0, at + text.size());
            return head;
        }
        if (!read_some(deadline)) {
            std::string head;
            head.swap(pending_);
            return head;
        }
    }
}

void Session::send(const std::string& bytes)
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

Result Session::finish(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    Result result;
    bool reaped = false;
    while (!eof_ && Clock::now() < deadline) {
        read_some(std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
        if (!eof_ && reaped_now(pid_, result)) {
            // Exited, but a background helper may hold the output open.
            reaped = true;
            drain(out_fd_, pending_);
            break;
        }
    }
    result.out.swap(pending_);
    if (!reaped) {
        reap(pid_, result, deadline);
    }
    pid_ = -1;
    result.err = read_whole(err_fd_);
    return result;
}

}  // namespace nyt
