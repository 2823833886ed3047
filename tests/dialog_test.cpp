// Black-box tests of the whole dialog: bytes in on standard input, exact
// bytes and exit status out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_text.hpp"
#include "process.hpp"

namespace {

using namespace std::string_literals;
using nyt::Options;
using nyt::Result;
using nyt::Stdin;
using nyt::Stdout;
using nyt::with_eol;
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
    std::string output;  // "\n" for each line end
    int status;
};

// The answers 3, 25, 17 and 1 piped in, as the dialog's own example.
const std::string kExampleOutput =
    "Morvelint!\n"
    "Hanyan vannak a nyilvantartasban? :"
    "A(z) 1. szemely szem.szama? :"
    "A(z) 2. szemely szem.szama? :"
    "A(z) 3. szemely szem.szama? :"
    "Van f\xE9rfi\n"
    "A ferfi sorszama: 2\n"
    "DB=2\n";

std::vector<Case> cases()
{
    return {
        // The whole dialog, byte for byte.
        {"Example", "3\n25\n17\n1\n", kExampleOutput, 0},
        {"ExampleOnOneLine", "3 25 17 1\n", kExampleOutput, 0},
        {"ExampleWithOddWhiteSpace", "\t3\v\f\r\n25 \r\n\t17\r1", kExampleOutput, 0},
        {"TokensAfterTheLastIdAreNeverRead", "3 25 17 1 1 1\n", kExampleOutput, 0},

        // Count entry: which tokens are counts.
        {"CountZero", "0\n", dialog(1, 0, kNoMan), 0},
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
        {"TwoToThe32PlusTwo", "4294967298 0\n", dialog(2, 0, kNoMan), 0},
        {"TwoToThe64PlusOne", "18446744073709551617 0\n", dialog(2, 0, kNoMan), 0},
        {"MinusTwoToThe32PlusOne", "-4294967295 0\n", dialog(2, 0, kNoMan), 0},
        {"TwentyNines", std::string(20, '9') + " 0\n", dialog(2, 0, kNoMan), 0},

        // The register's capacity.
        {"HundredPeopleLastIsMan", register_of(100, 100), dialog(1, 100, man(100, 1)), 0},
        {"HundredPeopleNoMan", register_of(100, 0), dialog(1, 100, kNoMan), 0},
        {"HundredOneIsRejected", "101\n" + register_of(1, 1), dialog(2, 1, man(1, 1)), 0},

        // The man criterion: only the first byte, and only the digit 1.
        {"FirstByteOnly", "7 01 21 3 x1 1 1abc 19\n", dialog(1, 7, man(5, 3)), 0},
        {"FirstEntryIsMan", "2 1 0\n", dialog(1, 2, man(1, 1)), 0},
        {"AllMen", "3 1 1 1\n", dialog(1, 3, man(1, 3)), 0},
        {"NoMan", "3 2 3 4\n", dialog(1, 3, kNoMan), 0},
        {"LongManId", "1 1" + std::string(10000, '9') + "\n", dialog(1, 1, man(1, 1)), 0},
        // Only the six ASCII white-space characters split tokens: each of
        // these bytes keeps the 1 after it from starting a token.
        {"NonWhiteSpaceBytesAreTokenBytes",
         "8 \xA0" "1 \x85" "1 \0"s "1 \x1C" "1 \x1F" "1 \xFF" "1 \xC3\xA9" "1 \x7F" "1\n",
         dialog(1, 8, kNoMan), 0},
        {"AccentedIdIsStored", "2 \xC3\xA9va 1\xE9\n", dialog(1, 2, man(2, 1)), 0},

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

struct Param {
    Case c;
    Stdin in;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const Param& p, std::ostream* os)
{
    *os << p.c.name;
}

class DialogTable : public testing::TestWithParam<Param> {};

TEST_P(DialogTable, WritesExactBytesAndStatus)
{
    const Param& p = GetParam();
    Options options;
    options.in = p.in;
    const Result r = nyt::run(p.c.input, options);
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, with_eol(p.c.output));
    EXPECT_EQ(r.status, p.c.status);
    EXPECT_EQ(r.err, "");
}

std::vector<Param> params()
{
    std::vector<Param> all;
    for (const Case& c : cases()) {
        all.push_back({c, Stdin::File});
        all.push_back({c, Stdin::Pipe});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogTable, testing::ValuesIn(params()),
                         [](const testing::TestParamInfo<Param>& param_info) {
                             return param_info.param.c.name +
                                    (param_info.param.in == Stdin::File ? "_File" : "_Pipe");
                         });

// At the home platform's console, Ctrl-Z ends text-mode input, and the
// program keeps that mode; elsewhere the byte is part of a token.
TEST(HomePlatform, CtrlZEndsInputOnlyOnWindows)
{
    struct Expect {
        std::string input;
        std::string windows_output;
        int windows_status;
        std::string other_output;
        int other_status;
    };
    const std::vector<Expect> table = {
        // Windows reads 3 and 25, then the end: two entries stay empty.
        {"3 25\x1A 17 1\n", dialog(1, 3, kNoMan), 0, dialog(1, 3, man(2, 2)), 0},
        {"\x1A" "3 1\n", kBanner + kAsk, 1, dialog(2, 1, kNoMan), 0},
    };
    for (const Expect& e : table) {
        for (const Stdin in : {Stdin::File, Stdin::Pipe}) {
            Options options;
            options.in = in;
            const Result r = nyt::run(e.input, options);
            const bool win = nyt::target().windows;
            ASSERT_TRUE(r.exited) << nyt::describe(r);
            EXPECT_EQ(r.out, with_eol(win ? e.windows_output : e.other_output));
            EXPECT_EQ(r.status, win ? e.windows_status : e.other_status);
        }
    }
}

// Arguments and the environment change nothing.
TEST(Invocation, ArgumentsAreIgnored)
{
    Options options;
    options.args = {"--help", "5", "-", "/dev/null"};
    const Result r = nyt::run("3 25 17 1\n", options);
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, with_eol(kExampleOutput));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Input that cannot be read at all: the dialog cannot complete.
TEST(InputFailure, UnreadableStdinEndsWithStatus1)
{
    for (const Stdin in : {Stdin::Closed, Stdin::Directory}) {
        Options options;
        options.in = in;
        const Result r = nyt::run("", options);
        ASSERT_TRUE(r.exited) << nyt::describe(r);
        EXPECT_EQ(r.out, with_eol(kBanner + kAsk));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
    }
}

// Output that cannot be written is never a success, whether the dialog
// completes or not.
TEST(OutputFailure, UnwritableStdoutEndsWithStatus1)
{
    std::vector<Stdout> kinds = {Stdout::Closed};
    if (access("/dev/full", W_OK) == 0) {
        kinds.push_back(Stdout::DevFull);
    }
    for (const Stdout out : kinds) {
        for (const std::string input : {"3 25 17 1\n", "0\n", "x"}) {
            Options options;
            options.out = out;
            const Result r = nyt::run(input, options);
            ASSERT_TRUE(r.exited) << nyt::describe(r);
            EXPECT_EQ(r.status, 1) << "input: " << input;
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(OutputFailure, ReaderGone)
{
    Options options;
    options.out = Stdout::BrokenPipe;
    const Result r = nyt::run("3 25 17 1\n", options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited && r.status == 0) << nyt::describe(r);
    EXPECT_EQ(r.err, "");
}

// Interactive dialogs: each answer is sent only once its prompt has arrived,
// so a prompt left in a buffer makes read_until time out and the test fail
// at that step.
constexpr std::chrono::seconds kPromptWait{20};

TEST(PipeDialog, OneAnswerAtATime)
{
    nyt::Session s(nyt::Session::Kind::Pipes);
    ASSERT_EQ(s.read_until(kAsk, kPromptWait), with_eol(kBanner + kAsk));
    s.send("abc\n");
    ASSERT_EQ(s.read_until(kAsk, kPromptWait), kAsk);
    s.send("3\n");
    ASSERT_EQ(s.read_until(person(1), kPromptWait), person(1));
    s.send("25\n");
    ASSERT_EQ(s.read_until(person(2), kPromptWait), person(2));
    s.send("17\n");
    ASSERT_EQ(s.read_until(person(3), kPromptWait), person(3));
    s.send("1\n");
    ASSERT_EQ(s.read_until(with_eol("DB=2\n"), kPromptWait), with_eol(man(2, 2)));
    const Result r = s.finish(kPromptWait);
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(PipeDialog, InputClosedDuringIdEntry)
{
    nyt::Session s(nyt::Session::Kind::Pipes);
    ASSERT_EQ(s.read_until(kAsk, kPromptWait), with_eol(kBanner + kAsk));
    s.send("3\n");
    ASSERT_EQ(s.read_until(person(1), kPromptWait), person(1));
    s.send("1\n");
    ASSERT_EQ(s.read_until(person(2), kPromptWait), person(2));
    s.close_input();
    const Result r = s.finish(kPromptWait);
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, person(3) + with_eol(man(1, 1)));
    EXPECT_EQ(r.status, 0);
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

// What a person sees at a terminal: the echo of each answer and its Enter
// puts every prompt on a line of its own.
TEST_F(TerminalDialog, EchoPutsEveryPromptOnItsOwnLine)
{
    nyt::Session s(nyt::Session::Kind::Terminal);
    std::string screen = s.read_until(kAsk, kPromptWait);
    ASSERT_EQ(screen, "Morvelint!\r\n" + kAsk);
    for (const auto& [answer, next] : std::vector<std::pair<std::string, std::string>>{
             {"x7", kAsk}, {"3", person(1)}, {"25", person(2)}, {"17", person(3)}}) {
        s.send(answer + "\r");
        const std::string got = s.read_until(next, kPromptWait);
        screen += got;
        ASSERT_EQ(got.substr(got.size() - std::min(got.size(), next.size())), next)
            << "no prompt after answering " << answer << "; screen so far:\n" << screen;
    }
    s.send("1\r");
    const Result r = s.finish(kPromptWait);
    screen += r.out;
    EXPECT_EQ(screen,
              "Morvelint!\r\n"
              "Hanyan vannak a nyilvantartasban? :x7\r\n"
              "Hanyan vannak a nyilvantartasban? :3\r\n"
              "A(z) 1. szemely szem.szama? :25\r\n"
              "A(z) 2. szemely szem.szama? :17\r\n"
              "A(z) 3. szemely szem.szama? :1\r\n"
              "Van f\xE9rfi\r\n"
              "A ferfi sorszama: 2\r\n"
              "DB=2\r\n");
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(TerminalDialog, EndOfFileAtCountPrompt)
{
    nyt::Session s(nyt::Session::Kind::Terminal);
    ASSERT_EQ(s.read_until(kAsk, kPromptWait), "Morvelint!\r\n" + kAsk);
    s.close_input();
    const Result r = s.finish(kPromptWait);
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
