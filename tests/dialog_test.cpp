// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Black-box tests of the whole dialog: bytes in on standard input, exact
// bytes and exit status out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_text.hpp"
#include "expect.hpp"
#include "model.hpp"

namespace {

using namespace std::string_literals;
using nyt::expect_exit;
using nyt::Expected;
using nyt::Options;
using nyt::Stdin;
using nyt::Stdout;
using namespace nyt::text;

// A whole run: the banner, `asks` count prompts, `n` person prompts and
// the report.
std::string dialog(int asks, int n, const std::string& report)
{
    return kBanner + ask(asks) + persons(n) + report;
}

// A count of n followed by n IDs, of which only the one at `ordinal` (1-based)
// begins with 1; 0 for none.
std::string register_of(int n, int ordinal)
{
    std::string text = std::to_string(n) + "\n";
    for (int k = 1; k <= n; ++k) {
        text += (k == ordinal ? "1" : "2") + std::to_string(k) + "\n";
    }
    return text;
}

struct Case {
    std::string name;
    std::string input;
    Expected expected;
};

// The answers 3, 25, 17 and 1, as the documents' example.
const std::string kExampleOutput = dialog(1, 3, man(2, 2));

std::vector<Case> cases()
{
    return {
        // The whole dialog, byte for byte.
        {"Example", "3\n25\n17\n1\n", {kExampleOutput, 0}},
        {"ExampleOnOneLine", "3 25 17 1\n", {kExampleOutput, 0}},
        {"ExampleWithOddWhiteSpace", "\t3\v\f\r\n25 \r\n\t17\r1", {kExampleOutput, 0}},
        {"TokensAfterTheLastIdAreNeverRead", "3 25 17 1 1 1\n", {kExampleOutput, 0}},

        // Count entry: which tokens are counts.
        {"CountZeroLeavesLaterTokensUnread", "0 1 1\n", {dialog(1, 0, kNoMan), 0}},
        {"ZeroSpelledOtherwiseIsRejected", "00 +0 -0 0\n", {dialog(4, 0, kNoMan), 0}},
        {"NoDigitsIsRejected", "abc x5 - + 0\n", {dialog(5, 0, kNoMan), 0}},
        {"ZeroWithEmbeddedNulIsRejected", "0\0 0\n"s, {dialog(2, 0, kNoMan), 0}},
        {"LeadingZeros", "002 1 1\n", {dialog(1, 2, man(1, 2)), 0}},
        {"PlusSign", "+2 21 1\n", {dialog(1, 2, man(2, 1)), 0}},
        {"TrailingLetters", "2kg 21 1\n", {dialog(1, 2, man(2, 1)), 0}},
        {"TrailingFraction", "2.9 21 1\n", {dialog(1, 2, man(2, 1)), 0}},
        {"TrailingExponent", "2e2 21 1\n", {dialog(1, 2, man(2, 1)), 0}},
        // "abc" would make the first entry a non-man and move "1" out of reach.
        {"TrailingCharactersAreNotAnId", "2abc 5 1\n", {dialog(1, 2, man(2, 1)), 0}},
        {"RejectionThenCountOnSameLine", "abc 2 1 3\n", {dialog(2, 2, man(1, 1)), 0}},
        {"AboveMaxAndNegativeAreRejected", "101 250 -1 -12 0\n", {dialog(5, 0, kNoMan), 0}},
        {"ThousandLeadingZeros",
         std::string(1000, '0') + "3 5 6 17\n",
         {dialog(1, 3, man(3, 1)), 0}},
        // Out of 32-bit range: never wrapped into an acceptable count.
        {"TwoToThe32PlusOne", "4294967297 0\n", {dialog(2, 0, kNoMan), 0}},
        {"TwoToThe64PlusOne", "18446744073709551617 0\n", {dialog(2, 0, kNoMan), 0}},
        {"MinusTwoToThe32PlusOne", "-4294967295 0\n", {dialog(2, 0, kNoMan), 0}},
        {"TwentyNines", std::string(20, '9') + " 0\n", {dialog(2, 0, kNoMan), 0}},

        // The register's capacity.
        {"HundredPeopleLastIsMan",
         register_of(kCapacity, kCapacity),
         {dialog(1, kCapacity, man(kCapacity, 1)), 0}},
        {"HundredPeopleNoMan", register_of(kCapacity, 0), {dialog(1, kCapacity, kNoMan), 0}},

        // The man criterion: only the first byte, and only the digit 1.
        {"FirstByteOnly", "7 01 21 3 x1 1 1abc 19\n", {dialog(1, 7, man(5, 3)), 0}},
        {"FirstEntryIsMan", "2 1 0\n", {dialog(1, 2, man(1, 1)), 0}},
        {"AllMen", "3 1 1 1\n", {dialog(1, 3, man(1, 3)), 0}},
        {"NoMan", "3 2 3 4\n", {dialog(1, 3, kNoMan), 0}},
        {"LongManId", "1 1" + std::string(10000, '9') + "\n", {dialog(1, 1, man(1, 1)), 0}},
        // Only the six ASCII white-space characters split tokens: each of
        // these bytes keeps the 1 after it from starting a token.
        {"NonWhiteSpaceBytesAreTokenBytes",
         "8 \xA0"
         "1 \x85"
         "1 \0"s
         "1 \x1C"
         "1 \x1F"
         "1 \xFF"
         "1 \xC3\xA9"
         "1 \x7F"
         "1\n",
         {dialog(1, 8, kNoMan), 0}},
        {"AccentedIdIsStored", "2 \xC3\xA9va 1\xE9\n", {dialog(1, 2, man(2, 1)), 0}},
        // An answer file saved with a UTF-8 byte-order mark: the mark begins
        // the first answer, so 3 is rejected and 25 is the count, with the
        // men 17 and 1 in its first two entries and the rest left empty, as
        // the manual page warns.
        {"ByteOrderMarkJoinsTheFirstAnswer",
         "\xEF\xBB\xBF"
         "3\n25\n17\n1\n",
         {dialog(2, 25, man(1, 2)), 0}},

        // End of input.
        {"EmptyInput", "", {kBanner + kAsk, 1}},
        {"OnlyWhiteSpace", " \t\r\n\v\f\n", {kBanner + kAsk, 1}},
        {"EndAfterRejectedCount", "abc\n", {kBanner + ask(2), 1}},
        {"EndAfterRejectedCountNoNewline", "101", {kBanner + ask(2), 1}},
        {"EndRightAfterCount", "3\n", {dialog(1, 3, kNoMan), 0}},
        {"EndDuringIdEntry", "3 15\n", {dialog(1, 3, man(1, 1)), 0}},
        {"EndInsideLastIdToken", "2 21 1", {dialog(1, 2, man(2, 1)), 0}},
    };
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Each row from a pipe: a file takes the same path on Linux, and the
// Windows difference between the two is HomePlatform's.
class DialogTable : public testing::TestWithParam<Case> {};

TEST_P(DialogTable, WritesExactBytesAndStatus)
{
    expect_exit(nyt::run(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& param_info) {
                             return param_info.param.name;
                         });

// At the console of the home platform, Windows (32-bit), Ctrl-Z ends
// text-mode input, and the program keeps that mode; elsewhere the byte is
// part of a token.
TEST(HomePlatform, CtrlZEndsInputOnlyOnWindows)
{
    struct Row {
        std::string input;
        Expected windows;
        Expected other;
    };
    const std::vector<Row> table = {
        // Windows reads 3 and 25, then the end: two entries stay empty.
        {"3 25\x1A 17 1\n", {dialog(1, 3, kNoMan), 0}, {dialog(1, 3, man(2, 2)), 0}},
        {"\x1A"
         "3 1\n",
         {kBanner + kAsk, 1},
         {dialog(2, 1, kNoMan), 0}},
    };
    for (const Row& row : table) {
        for (const Stdin in : {Stdin::File, Stdin::Pipe}) {
            SCOPED_TRACE(testing::PrintToString(row.input) +
                         (in == Stdin::File ? " from a file" : " from a pipe"));
            Options options;
            options.in = in;
            expect_exit(nyt::run(row.input, options),
                        nyt::target().windows ? row.windows : row.other);
        }
    }
}

TEST(Invocation, ArgumentsAreIgnored)
{
    Options options;
    options.args = {"--help", "5", "-", "/dev/null"};
    expect_exit(nyt::run("3 25 17 1\n", options), {kExampleOutput, 0});
}

// Input that cannot be read at all: the dialog cannot complete.
TEST(InputFailure, UnreadableStdinEndsWithStatus1)
{
    for (const Stdin in : {Stdin::Closed, Stdin::Directory}) {
        SCOPED_TRACE(in == Stdin::Closed ? "stdin closed" : "stdin a directory");
        Options options;
        options.in = in;
        expect_exit(nyt::run("", options), {kBanner + kAsk, 1});
    }
}

// Output that cannot be written: closed, /dev/full, or a pipe whose reader
// has gone while SIGPIPE is ignored, so that the write fails.
std::vector<std::pair<Stdout, std::string>> unwritable()
{
    std::vector<std::pair<Stdout, std::string>> kinds = {
        {Stdout::Closed, "a closed stdout"}, {Stdout::BrokenPipe, "a pipe nobody reads"}};
    if (access("/dev/full", W_OK) == 0) {
        kinds.emplace_back(Stdout::DevFull, "/dev/full");
    }
    return kinds;
}

// Output that cannot be written is never a success, whether the dialog
// completes or not. Nothing is captured from such an output.
TEST(OutputFailure, UnwritableStdoutEndsWithStatus1)
{
    for (const auto& [out, name] : unwritable()) {
        for (const std::string input : {"3 25 17 1\n", "0\n", "x"}) {
            SCOPED_TRACE(testing::PrintToString(input) + " to " + name);
            Options options;
            options.out = out;
            options.sigpipe_ignored = true;
            expect_exit(nyt::run(input, options), {"", 1});
        }
    }
}

// The run ends at the failed write: endless rejected counts (`yes x`) would
// otherwise be read for ever, and a user who never answers waited for.
TEST(OutputFailure, EndsAtTheFailedWrite)
{
    for (const auto& [out, name] : unwritable()) {
        for (const std::string endless : {"x\n", ""}) {
            SCOPED_TRACE((endless.empty() ? "input held open" : "endless x") + " to "s + name);
            Options options;
            options.out = out;
            options.sigpipe_ignored = true;
            options.endless = endless;
            expect_exit(nyt::run("", options), {"", 1});
            if (HasFailure()) {
                return;  // each hang costs a timeout
            }
        }
    }
}

// A disk that fills up at any byte of the dialog, the last included: the run
// writes what fits and still never reports success.
TEST(OutputFailure, DiskFullAtAnyByte)
{
    Options options;
    options.out = Stdout::File;
    options.file_size = 0;
    if (const auto why = nyt::cannot_run_under(options, "3 25 17 1\n", {"", 1})) {
        GTEST_SKIP() << *why;
    }
    for (std::size_t limit = 0; limit < nyt::with_eol(kExampleOutput).size(); ++limit) {
        SCOPED_TRACE("room for " + std::to_string(limit) + " bytes");
        options.file_size = limit;
        expect_exit(nyt::run("3 25 17 1\n", options), {kExampleOutput, 1, limit});
    }
}

// A prompt that fills the disk ends the run there: the answer it asks for is
// not waited for (the input stays open with nothing in it).
TEST(OutputFailure, DiskFullAtAPromptAwaitsNoAnswer)
{
    Options options;
    options.out = Stdout::File;
    options.file_size = 0;
    options.endless = "";
    if (const auto why = nyt::cannot_run_under(options, "", {"", 1})) {
        GTEST_SKIP() << *why;
    }
    // Each input, and the prompts it reaches before the program must wait.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", kBanner + kAsk}, {"x 3\n", kBanner + ask(2) + person(1)}};
    for (const auto& [input, prompts] : table) {
        for (std::size_t limit = 0; limit < nyt::with_eol(prompts).size(); ++limit) {
            SCOPED_TRACE(testing::PrintToString(input) + ", room for " + std::to_string(limit) +
                         " bytes");
            options.file_size = limit;
            expect_exit(nyt::run(input, options), {prompts, 1, limit});
            if (HasFailure()) {
                return;  // each hang costs a timeout
            }
        }
    }
}

// With SIGPIPE at its default, the signal ends the run, as for any program.
TEST(OutputFailure, ReaderGone)
{
    Options options;
    options.out = Stdout::BrokenPipe;
    const nyt::Result r = nyt::run("3 25 17 1\n", options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited && r.status == 0) << nyt::describe(r);
    EXPECT_EQ(r.err, "");
}

// Interactive dialogs: each answer is sent only once its prompt has arrived,
// so a prompt left in a buffer fails the test at that step, after a timeout.
constexpr std::chrono::seconds kPromptWait{20};

struct Step {
    std::string prompt;  // what must have arrived last
    std::string answer;  // then sent
};

// Plays the steps; with `end_input`, then ends the input. Returns the whole run.
nyt::Result converse(nyt::Session::Kind kind, const std::vector<Step>& steps, bool end_input)
{
    nyt::Session session(kind);
    std::string so_far;
    for (const Step& step : steps) {
        so_far += session.read_until(step.prompt, kPromptWait);
        const bool arrived =
            so_far.size() >= step.prompt.size() &&
            so_far.compare(so_far.size() - step.prompt.size(), std::string::npos, step.prompt) == 0;
        EXPECT_TRUE(arrived) << "no prompt " << testing::PrintToString(step.prompt)
                             << "; so far: " << testing::PrintToString(so_far);
        if (!arrived) {
            break;
        }
        session.send(step.answer);
    }
    if (end_input) {
        session.close_input();
    }
    return session.finish(kPromptWait);
}

using Kind = nyt::Session::Kind;

TEST(PipeDialog, OneAnswerAtATime)
{
    const std::vector<Step> steps = {{kAsk, "abc\n"},
                                     {kAsk, "3\n"},
                                     {person(1), "25\n"},
                                     {person(2), "17\n"},
                                     {person(3), "1\n"}};
    expect_exit(converse(Kind::Pipes, steps, false), {dialog(2, 3, man(2, 2)), 0});
}

TEST(PipeDialog, InputClosedDuringIdEntry)
{
    const std::vector<Step> steps = {{kAsk, "3\n"}, {person(1), "1\n"}, {person(2), ""}};
    expect_exit(converse(Kind::Pipes, steps, true), {dialog(1, 3, man(1, 1)), 0});
}

// A reader that goes away during the dialog, with SIGPIPE ignored: the next
// write fails, and the run ends there with status 1 instead of waiting for
// an answer (the input stays open).
TEST(PipeDialog, ReaderGoneBeforeTheNextWrite)
{
    struct Row {
        std::vector<Step> steps;  // the last answer is sent once the reader has gone
        std::string shown;        // all that the reader got
    };
    const std::vector<Row> table = {
        {{{kAsk, "x\n"}}, kBanner + kAsk},  // the count prompt again
        {{{kAsk, "3\n"}}, kBanner + kAsk},  // the first person prompt
        {{{kAsk, "1\n"}, {person(1), "1\n"}}, kBanner + kAsk + person(1)}  // the report
    };
    for (const Row& row : table) {
        SCOPED_TRACE("gone before the answer " + testing::PrintToString(row.steps.back().answer));
        nyt::Session session(Kind::Pipes, true);
        for (const Step& step : row.steps) {
            session.read_until(step.prompt, kPromptWait);
            if (&step == &row.steps.back()) {
                session.close_output();
            }
            session.send(step.answer);
        }
        expect_exit(session.finish(kPromptWait), {row.shown, 1});
    }
}

// Linux only: Wine's console rewrites what a terminal would show.
class TerminalDialog : public testing::Test {
protected:
    void SetUp() override
    {
        if (nyt::target().windows) {
            GTEST_SKIP() << "the emulator's console rewrites terminal output";
        }
    }
};

// What a terminal shows of a dialog: the echo of each answer and its Enter
// after the prompt, and CR LF for every line end.
std::string terminal_shows(const std::vector<Step>& steps, const std::string& rest)
{
    std::string text = kBanner;
    for (const Step& step : steps) {
        text += step.prompt + step.answer.substr(0, step.answer.size() - 1) + "\n";
    }
    std::string shown;
    for (const char c : text + rest) {
        shown += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return shown;
}

// The echo of each answer and its Enter puts every prompt on a line of its
// own.
TEST_F(TerminalDialog, EchoPutsEveryPromptOnItsOwnLine)
{
    const std::vector<Step> steps = {{kAsk, "x7\r"},
                                     {kAsk, "3\r"},
                                     {person(1), "25\r"},
                                     {person(2), "17\r"},
                                     {person(3), "1\r"}};
    expect_exit(converse(Kind::Terminal, steps, false), {terminal_shows(steps, man(2, 2)), 0});
}

TEST_F(TerminalDialog, EndOfFileAtCountPrompt)
{
    expect_exit(converse(Kind::Terminal, {{kAsk, ""}}, true), {terminal_shows({}, kAsk), 1});
}

// A document's sample dialog: the lines from the banner to the count line,
// as its markup leaves them (a manual page's bold answers and accented e).
std::vector<std::pair<int, std::vector<std::string>>> samples_in(const std::string& path)
{
    std::ifstream file(std::string(NYILVANTARTAS_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::vector<std::pair<int, std::vector<std::string>>> samples;
    bool inside = false;
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        for (const auto& [from, to] :
             std::vector<std::pair<std::string, std::string>>{{"\r", ""},
                                                              {"\xEF\xBB\xBF", ""},
                                                              {"\\fB", ""},
                                                              {"\\fP", ""},
                                                              {"\\fR", ""},
                                                              {"\\('e", "\xC3\xA9"}}) {
            for (std::size_t at; (at = line.find(from)) != std::string::npos;) {
                line.replace(at, from.size(), to);
            }
        }
        line.erase(0, line.find_first_not_of(' '));
        if (line == "Morvelint!") {
            samples.push_back({number, {}});
            inside = true;
        }
        if (inside) {
            samples.back().second.push_back(line);
            inside = line.rfind("DB=", 0) != 0;
        }
    }
    return samples;
}

// Each sample in the documents is what a terminal shows for its answers,
// the accented e shown as UTF-8.
TEST_F(TerminalDialog, DocumentsShowWhatATerminalShows)
{
    for (const char* path : {"README.md", "man/nyilvantartas.1.in", "man/hu/nyilvantartas.1.in",
                             "windows/README.txt.in"}) {
        const auto samples = samples_in(path);
        EXPECT_FALSE(samples.empty()) << path << " shows no sample dialog";
        for (const auto& [number, lines] : samples) {
            SCOPED_TRACE(std::string(path) + ":" + std::to_string(number));
            // The answers follow their prompts; the program writes 0xE9 for the
            // accented e that the documents show in UTF-8.
            std::vector<Step> steps;
            std::string shown;
            int persons = 0;
            for (std::string line : lines) {
                for (const std::string& prompt : {kAsk, person(persons + 1)}) {
                    if (line.rfind(prompt, 0) == 0) {
                        steps.push_back({prompt, line.substr(prompt.size()) + "\r"});
                        persons += prompt == kAsk ? 0 : 1;
                        break;
                    }
                }
                for (std::size_t at; (at = line.find("\xC3\xA9")) != std::string::npos;) {
                    line.replace(at, 2, "\xE9");
                }
                shown += line + "\r\n";
            }
            expect_exit(converse(Kind::Terminal, steps, true), {shown, 0});
        }
    }
}

}  // namespace
