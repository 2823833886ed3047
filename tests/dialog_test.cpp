// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The dialog: bytes in on stdin, exact bytes and exit status out.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialog_text.hpp"
#include "harness.hpp"

namespace {

using namespace std::string_literals;
using nyt::expect_exit;
using nyt::Expected;
using nyt::Stdin;
using nyt::Stdout;
using testing::PrintToString;
using namespace nyt::text;

// The banner, `asks` count prompts, `n` person prompts and the report.
std::string dialog(int asks, int n, const std::string& report)
{
    return kBanner + ask(asks) + persons(n) + report;
}

// A count of n, then n IDs; only the one at `ordinal` (0: none) begins with 1.
std::string register_of(int n, int ordinal)
{
    std::string text = std::to_string(n) + "\n";
    for (int k = 1; k <= n; ++k) {
        text += (k == ordinal ? '1' : '2') + std::to_string(k) + "\n";
    }
    return text;
}

struct Case {
    std::string name;
    std::string input;
    std::string out;
    int status;
};

// The answers 3, 25, 17 and 1, as in the documents.
const std::string kExampleOutput = dialog(1, 3, man(2, 2));

std::vector<Case> cases()
{
    return {
        // The whole dialog, byte for byte.
        {"Example", "3\n25\n17\n1\n", kExampleOutput, 0},
        {"ExampleOnOneLine", "3 25 17 1\n", kExampleOutput, 0},
        {"ExampleWithOddWhiteSpace", "\t3\v\f\r\n25 \r\n\t17\r1", kExampleOutput, 0},
        {"TokensAfterTheLastIdAreNeverRead", "3 25 17 1 1 1\n", kExampleOutput, 0},

        // Count entry: which tokens are counts.
        {"CountZeroLeavesLaterTokensUnread", "0 1 1\n", dialog(1, 0, kNoMan), 0},
        {"ZeroSpelledOtherwiseIsRejected", "00 +0 -0 0\n", dialog(4, 0, kNoMan), 0},
        {"NoDigitsIsRejected", "abc x5 - + 0\n", dialog(5, 0, kNoMan), 0},
        {"ZeroWithEmbeddedNulIsRejected", "0\0 0\n"s, dialog(2, 0, kNoMan), 0},
        {"LeadingZeros", "002 1 1\n", dialog(1, 2, man(1, 2)), 0},
        {"PlusSign", "+2 21 1\n", dialog(1, 2, man(2, 1)), 0},
        {"TrailingLetters", "2kg 21 1\n", dialog(1, 2, man(2, 1)), 0},
        {"TrailingFraction", "2.9 21 1\n", dialog(1, 2, man(2, 1)), 0},
        {"TrailingExponent", "2e2 21 1\n", dialog(1, 2, man(2, 1)), 0},
        // "abc" would make the first entry a non-man and move "1" out of reach.
        {"TrailingCharactersAreNotAnId", "2abc 5 1\n", dialog(1, 2, man(2, 1)), 0},
        {"RejectionThenCountOnSameLine", "abc 2 1 3\n", dialog(2, 2, man(1, 1)), 0},
        {"AboveMaxAndNegativeAreRejected", "101 250 -1 -12 0\n", dialog(5, 0, kNoMan), 0},
        {"ThousandLeadingZeros", std::string(1000, '0') + "3 5 6 17\n", dialog(1, 3, man(3, 1)), 0},
        // Out of 32-bit range: never wrapped into an acceptable count.
        {"TwoToThe32PlusOne", "4294967297 0\n", dialog(2, 0, kNoMan), 0},
        {"TwoToThe64PlusOne", "18446744073709551617 0\n", dialog(2, 0, kNoMan), 0},
        {"MinusTwoToThe32PlusOne", "-4294967295 0\n", dialog(2, 0, kNoMan), 0},
        {"TwentyNines", std::string(20, '9') + " 0\n", dialog(2, 0, kNoMan), 0},

        // The register's capacity.
        {"HundredPeopleLastIsMan", register_of(kCapacity, kCapacity),
         dialog(1, kCapacity, man(kCapacity, 1)), 0},
        {"HundredPeopleNoMan", register_of(kCapacity, 0), dialog(1, kCapacity, kNoMan), 0},

        // The man criterion: only the first byte, and only the digit 1.
        {"FirstByteOnly", "7 01 21 3 x1 1 1abc 19\n", dialog(1, 7, man(5, 3)), 0},
        {"FirstEntryIsMan", "2 1 0\n", dialog(1, 2, man(1, 1)), 0},
        {"AllMen", "3 1 1 1\n", dialog(1, 3, man(1, 3)), 0},
        {"NoMan", "3 2 3 4\n", dialog(1, 3, kNoMan), 0},
        {"LongManId", "1 1" + std::string(10000, '9') + "\n", dialog(1, 1, man(1, 1)), 0},
        // Only ASCII white space splits tokens: each of these bytes (octal) joins the next 1.
        {"NonWhiteSpaceBytesAreTokenBytes",
         "8 \2401 \2051 \0001 \0341 \0371 \3771 \303\2511 \1771\n"s, dialog(1, 8, kNoMan), 0},
        {"AccentedIdIsStored", "2 \xC3\xA9va 1\xE9\n", dialog(1, 2, man(2, 1)), 0},
        // A byte-order mark, as the manual page warns, joins the first answer: 25 is the count.
        {"ByteOrderMarkJoinsTheFirstAnswer", "\xEF\xBB\xBF"s + "3\n25\n17\n1\n",
         dialog(2, 25, man(1, 2)), 0},

        // End of input.
        {"EmptyInput", "", kBanner + kAsk, 1},
        {"OnlyWhiteSpace", " \t\r\n\v\f\n", kBanner + kAsk, 1},
        {"EndAfterRejectedCount", "abc\n", kBanner + ask(2), 1},
        {"EndAfterRejectedCountNoNewline", "101", kBanner + ask(2), 1},
        {"EndRightAfterCount", "3\n", dialog(1, 3, kNoMan), 0},
        {"EndDuringIdEntry", "3 15\n", dialog(1, 3, man(1, 1)), 0},
        {"EndInsideLastIdToken", "2 21 1", dialog(1, 2, man(2, 1)), 0},
    };
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Each row from a pipe: a file takes the same path on Linux; on Windows, see HomePlatform.
class DialogTable : public testing::TestWithParam<Case> {};

TEST_P(DialogTable, WritesExactBytesAndStatus)
{
    expect_exit(nyt::run(GetParam().input), {GetParam().out, GetParam().status});
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& param_info) {
                             return param_info.param.name;
                         });

// On the home platform, Windows, Ctrl-Z ends text-mode input; elsewhere it is a token byte.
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
        {"\x1A"s + "3 1\n", {kBanner + kAsk, 1}, {dialog(2, 1, kNoMan), 0}},
    };
    for (const Row& row : table) {
        for (const Stdin in : {Stdin::File, Stdin::Pipe}) {
            SCOPED_TRACE(PrintToString(row.input) +
                         (in == Stdin::File ? " from a file" : " from a pipe"));
            expect_exit(nyt::run(row.input, {.in = in}),
                        nyt::target.windows ? row.windows : row.other);
        }
    }
}

TEST(Invocation, ArgumentsAreIgnored)
{
    expect_exit(nyt::run("3 25 17 1\n", {.args = {"--help", "5", "-", "/dev/null"}}),
                {kExampleOutput, 0});
}

TEST(InputFailure, UnreadableStdinEndsWithStatus1)
{
    for (const Stdin in : {Stdin::Closed, Stdin::Directory}) {
        SCOPED_TRACE(in == Stdin::Closed ? "stdin closed" : "stdin a directory");
        expect_exit(nyt::run("", {.in = in}), {kBanner + kAsk, 1});
    }
}

// Output that cannot be written (SIGPIPE ignored) is never a success, and the run ends at the
// failed write: `yes x` would otherwise be read for ever, and a user who never answers waited for.
TEST(OutputFailure, UnwritableStdoutEndsWithStatus1)
{
    std::vector<std::pair<Stdout, std::string>> outputs = {
        {Stdout::Closed, "a closed stdout"}, {Stdout::BrokenPipe, "a pipe nobody reads"}};
    if (access("/dev/full", W_OK) == 0) {
        outputs.emplace_back(Stdout::DevFull, "/dev/full");
    }
    const std::vector<std::pair<std::string, std::optional<std::string>>> inputs = {
        {"3 25 17 1\n", {}}, {"0\n", {}}, {"x", {}}, {"", "x\n"}, {"", ""}};
    for (const auto& [out, name] : outputs) {
        for (const auto& [input, endless] : inputs) {
            SCOPED_TRACE(PrintToString(input) + " then " + PrintToString(endless) + " to " + name);
            expect_exit(nyt::run(input, {.out = out, .sigpipe_ignored = true, .endless = endless}),
                        {"", 1});
            if (HasFailure()) {
                return;  // each hang costs a timeout
            }
        }
    }
}

// A disk that fills up at any byte, the last included: the run writes what fits, never reports
// success, and at a prompt awaits no answer (the input held open).
TEST(OutputFailure, DiskFullAtAnyByte)
{
    if (const auto why =
            nyt::cannot_run_under({.out = Stdout::File, .file_size = 0}, "3 25 17 1\n", {"", 1})) {
        GTEST_SKIP() << *why;
    }
    struct Row {
        std::string input;
        std::optional<std::string> endless;
        std::string shown;  // with room enough
    };
    const std::vector<Row> table = {{"3 25 17 1\n", {}, kExampleOutput},
                                    {"", "", kBanner + kAsk},
                                    {"x 3\n", "", kBanner + ask(2) + person(1)}};
    for (const Row& row : table) {
        for (std::size_t limit = 0; limit < nyt::with_eol(row.shown).size(); ++limit) {
            SCOPED_TRACE(PrintToString(row.input) + ", room for " + std::to_string(limit) +
                         " bytes");
            expect_exit(nyt::run(row.input,
                                 {.out = Stdout::File, .endless = row.endless, .file_size = limit}),
                        {row.shown, 1, limit});
            if (HasFailure()) {
                return;  // each hang costs a timeout
            }
        }
    }
}

// With SIGPIPE at its default, the signal ends the run, as for any program.
TEST(OutputFailure, ReaderGone)
{
    const nyt::Result r = nyt::run("3 25 17 1\n", {.out = Stdout::BrokenPipe});
    EXPECT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited && r.status == 0) << nyt::describe(r);
    EXPECT_EQ(r.err, "");
}

struct Step {
    std::string prompt;  // what must have arrived last
    std::string answer;  // then sent
};

// Each answer is sent once its prompt has arrived: a prompt left in a buffer fails that step.
nyt::Result converse(Stdin in, const std::vector<Step>& steps, bool end_input)
{
    nyt::Session session({.in = in});
    std::string so_far;
    for (const Step& step : steps) {
        so_far += session.read_until(step.prompt);
        if (!so_far.ends_with(step.prompt)) {
            ADD_FAILURE() << "no prompt " << PrintToString(step.prompt)
                          << "; so far: " << PrintToString(so_far);
            break;
        }
        session.send(step.answer);
    }
    if (end_input) {
        session.close_input();
    }
    return session.finish();
}

// A rejected count, then the example's answers, each ended by `enter`.
std::vector<Step> example_steps(const std::string& enter)
{
    return {{kAsk, "x7" + enter},
            {kAsk, "3" + enter},
            {person(1), "25" + enter},
            {person(2), "17" + enter},
            {person(3), "1" + enter}};
}

TEST(PipeDialog, OneAnswerAtATime)
{
    expect_exit(converse(Stdin::Pipe, example_steps("\n"), false), {dialog(2, 3, man(2, 2)), 0});
}

TEST(PipeDialog, InputClosedDuringIdEntry)
{
    const std::vector<Step> steps = {{kAsk, "3\n"}, {person(1), "1\n"}, {person(2), ""}};
    expect_exit(converse(Stdin::Pipe, steps, true), {dialog(1, 3, man(1, 1)), 0});
}

// A reader gone during the dialog, SIGPIPE ignored: the run ends at the next write with
// status 1, awaiting no answer.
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
        SCOPED_TRACE("gone before the answer " + PrintToString(row.steps.back().answer));
        nyt::Session session({.sigpipe_ignored = true});
        for (const Step& step : row.steps) {
            session.read_until(step.prompt);
            if (&step == &row.steps.back()) {
                session.close_output();
            }
            session.send(step.answer);
        }
        expect_exit(session.finish(), {row.shown, 1});
    }
}

class TerminalDialog : public testing::Test {
protected:
    void SetUp() override
    {
        if (nyt::target.windows) {
            GTEST_SKIP() << "the emulator's console rewrites terminal output";
        }
    }
};

// What a terminal shows: each answer's echo and its Enter after the prompt, CR LF line ends.
std::string terminal_shows(const std::vector<Step>& steps, const std::string& rest)
{
    std::string text = kBanner;
    for (const Step& step : steps) {
        text += step.prompt + step.answer.substr(0, step.answer.size() - 1) + "\n";
    }
    return nyt::with_eol(text + rest, true);
}

// The echo of each answer and its Enter puts every prompt on a line of its own.
TEST_F(TerminalDialog, EchoPutsEveryPromptOnItsOwnLine)
{
    const std::vector<Step> steps = example_steps("\r");
    expect_exit(converse(Stdin::Terminal, steps, false), {terminal_shows(steps, man(2, 2)), 0});
}

TEST_F(TerminalDialog, EndOfFileAtCountPrompt)
{
    expect_exit(converse(Stdin::Terminal, {{kAsk, ""}}, true), {terminal_shows({}, kAsk), 1});
}

// A document's markup, and its UTF-8 for the 0xE9 that the program writes.
const std::vector<std::pair<std::string, std::string>> kMarkup = {
    {"\r", ""},   {"\xEF\xBB\xBF", ""}, {"\\fB", ""},        {"\\fP", ""},
    {"\\fR", ""}, {"\\('e", "\xE9"},    {"\xC3\xA9", "\xE9"}};

// Each dialog transcript in the documents (see HACKING.md) is what a terminal shows.
TEST_F(TerminalDialog, DocumentsShowWhatATerminalShows)
{
    for (const char* path : {"README.md", "man/nyilvantartas.1.in", "man/hu/nyilvantartas.1.in",
                             "windows/README.txt.in"}) {
        std::ifstream file(std::string(NYILVANTARTAS_SOURCE_DIR) + "/" + path, std::ios::binary);
        EXPECT_TRUE(file) << path;
        int number = 0;
        int first = 0;  // the line where the transcript being read begins
        int found = 0;
        std::vector<Step> steps;  // each answer follows its prompt
        std::string shown;
        int asked = 0;  // person prompts
        for (std::string line; std::getline(file, line);) {
            ++number;
            for (const auto& [from, to] : kMarkup) {
                for (std::size_t at; (at = line.find(from)) != std::string::npos;) {
                    line.replace(at, from.size(), to);
                }
            }
            line.erase(0, line.find_first_not_of(' '));
            if (line + "\n" == kBanner) {
                first = number;
                steps.clear();
                shown.clear();
                asked = 0;
            }
            if (first == 0) {
                continue;
            }
            for (const std::string& prompt : {kAsk, person(asked + 1)}) {
                if (line.starts_with(prompt)) {
                    steps.push_back({prompt, line.substr(prompt.size()) + "\r"});
                    asked += prompt == kAsk ? 0 : 1;
                    break;
                }
            }
            shown += line + "\r\n";
            if (line.starts_with(kCount)) {
                SCOPED_TRACE(std::string(path) + ":" + std::to_string(first));
                expect_exit(converse(Stdin::Terminal, steps, true), {shown, 0});
                first = 0;
                ++found;
            }
        }
        EXPECT_EQ(first, 0) << path << ":" << first << ": a transcript that never ends";
        EXPECT_NE(found, 0) << path << " shows no dialog";
    }
}

}  // namespace
