// Hostile, random and very large inputs, and reads that fail for another
// reason than the end of input.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_text.hpp"
#include "model.hpp"
#include "process.hpp"

namespace {

using namespace std::string_literals;
using nyt::Options;
using nyt::Result;
using nyt::Stdin;
using nyt::with_eol;
using namespace nyt::text;

// Input bytes as C escapes, for failure messages.
std::string escaped(const std::string& bytes)
{
    std::ostringstream os;
    for (const char c : bytes.substr(0, 400)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            os << c;
        } else {
            os << "\\x" << "0123456789abcdef"[u >> 4] << "0123456789abcdef"[u & 15];
        }
    }
    if (bytes.size() > 400) {
        os << "... (" << bytes.size() << " bytes)";
    }
    return os.str();
}

// Runs the program on input and compares it with the model's account.
void expect_as_model(const std::string& input, Stdin in)
{
    const nyt::Expected e = nyt::model(input, nyt::target().windows);
    Options options;
    options.in = in;
    const Result r = nyt::run(input, options);
    ASSERT_TRUE(r.exited) << nyt::describe(r) << " on input \"" << escaped(input) << "\"";
    EXPECT_EQ(r.out, with_eol(e.out)) << "input \"" << escaped(input) << "\"";
    EXPECT_EQ(r.status, e.status) << "input \"" << escaped(input) << "\"";
    EXPECT_EQ(r.err, "") << "input \"" << escaped(input) << "\"";
}

// Random inputs: some plain random bytes, most shaped like dialogs (a count
// from a list of tricky spellings, then tokens of digits and odd bytes) so
// that they reach the ID prompts and the report.
std::string random_input(std::mt19937& rng)
{
    auto pick = [&rng](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    std::string text;
    if (pick(4) == 0) {
        const std::size_t length = pick(2) == 0 ? pick(40) : pick(3000);
        for (std::size_t k = 0; k < length; ++k) {
            text += static_cast<char>(pick(256));
        }
        return text;
    }
    static const std::vector<std::string> counts = {
        "0", "00", "-0", "+0", "1", "3", "+3", "03", "3x", "7", "99", "100", "101",
        "-1", "4294967299", "-4294967293", "x", "", "1\x1A", "\x1A", "2\r", "5\0"s};
    static const std::string spaces = " \t\n\r\v\f";
    static const std::string bytes = "0123456789+-1111x\xC3\xA9\xA0\x85\xFF\x1A\r\0"s;
    const std::size_t tokens = pick(12);
    text += counts[pick(counts.size())];
    for (std::size_t t = 0; t < tokens; ++t) {
        for (std::size_t s = 1 + pick(2); s > 0; --s) {
            text += spaces[pick(spaces.size())];
        }
        for (std::size_t b = pick(6); b > 0; --b) {
            text += bytes[pick(bytes.size())];
        }
    }
    if (pick(2) == 0) {
        text += '\n';
    }
    return text;
}

class RandomInput : public testing::TestWithParam<int> {};

TEST_P(RandomInput, MatchesTheModel)
{
    std::mt19937 rng(static_cast<std::mt19937::result_type>(GetParam()));
    for (int k = 0; k < 25; ++k) {
        const std::string input = random_input(rng);
        expect_as_model(input, k % 2 == 0 ? Stdin::Pipe : Stdin::File);
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, testing::Range(1, 9));

// Every saved fuzz input (the seed dialogs and whatever a campaign found)
// is replayed against the model.
std::vector<std::string> corpus_files()
{
    std::vector<std::string> files;
    for (const std::string dir : {"/seeds/", "/regressions/"}) {
        const std::string path = std::string(NYILVANTARTAS_FUZZ_DIR) + dir;
        if (DIR* d = opendir(path.c_str())) {
            while (const dirent* entry = readdir(d)) {
                const std::string name = entry->d_name;
                if (name[0] != '.') {
                    files.push_back(path + name);
                }
            }
            closedir(d);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzCorpus : public testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, MatchesTheModel)
{
    std::ifstream file(GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << GetParam();
    const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    expect_as_model(input, Stdin::File);
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzCorpus, testing::ValuesIn(corpus_files()),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                             std::string name = param_info.param.substr(param_info.param.rfind('/') + 1);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// A read that fails for another reason than the end of input (here memory
// exhausted while storing a token larger than the address space allows)
// must not pass for the end of input: nothing more is written, status 1.
constexpr rlim_t kLimit = 256UL << 20;

class MemoryExhausted : public testing::Test {
protected:
    void SetUp() override
    {
        if (!nyt::target().rlimit_ok) {
            GTEST_SKIP() << "this build cannot run under an address-space limit";
        }
    }
};

Result run_limited(const std::string& input)
{
    Options options;
    options.address_space = kLimit;
    return nyt::run(input, options);
}

TEST_F(MemoryExhausted, HugeTokenAtCountPrompt)
{
    const Result r = run_limited(std::string(kLimit, '7') + "\n");
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, with_eol(kBanner + kAsk));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

TEST_F(MemoryExhausted, HugeIdDuringIdEntry)
{
    // The first ID fits; the second cannot be stored, so the report, which
    // would say "a man, the first" with status 0, must not appear.
    const Result r = run_limited("3 1 1" + std::string(kLimit, '5') + " 1\n");
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, with_eol(kBanner + kAsk + persons(2)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

TEST_F(MemoryExhausted, LimitAloneChangesNothing)
{
    // The same limit with IDs that fit: the failure above is the token's.
    const Result r = run_limited("3 1 1" + std::string(1 << 20, '5') + " 1\n");
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, with_eol(kBanner + kAsk + persons(3) + man(1, 3)));
    EXPECT_EQ(r.status, 0);
}

// Very large inputs (label "big"): stored and reported correctly.
Result run_big(const std::string& input)
{
    Options options;
    options.timeout = std::chrono::minutes(5);
    return nyt::run(input, options);
}

TEST(Big, OneIdOf100MiB)
{
    const Result r = run_big("2 2" + std::string(100 << 20, '1') + " 1" + std::string(100 << 20, '0'));
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, with_eol(kBanner + kAsk + persons(2) + man(2, 1)));
    EXPECT_EQ(r.status, 0);
}

TEST(Big, HundredIdsOf10MiB)
{
    std::string input = "100\n";
    for (int k = 1; k <= 100; ++k) {
        input += std::string(1, k == 37 || k == 100 ? '1' : '2') + std::string((10 << 20) - 1, '9') + "\n";
    }
    const Result r = run_big(input);
    ASSERT_TRUE(r.exited) << nyt::describe(r);
    EXPECT_EQ(r.out, with_eol(kBanner + kAsk + persons(100) + man(37, 2)));
    EXPECT_EQ(r.status, 0);
}

TEST(Big, MillionDigitCounts)
{
    const Result zeros = run_big(std::string(1000000, '0') + "3 5 6 17\n");
    ASSERT_TRUE(zeros.exited) << nyt::describe(zeros);
    EXPECT_EQ(zeros.out, with_eol(kBanner + kAsk + persons(3) + man(3, 1)));
    EXPECT_EQ(zeros.status, 0);

    const Result nines = run_big(std::string(1000000, '9') + " 0\n");
    ASSERT_TRUE(nines.exited) << nyt::describe(nines);
    EXPECT_EQ(nines.out, with_eol(kBanner + kAsk + kAsk + kNoMan));
    EXPECT_EQ(nines.status, 0);
}

TEST(Big, MillionRejectedCounts)
{
    std::string rejections;
    std::string asks;
    for (int k = 0; k < 1000000; ++k) {
        rejections += k % 2 == 0 ? "x\n" : "101 ";
        asks += kAsk;
    }
    const Result ended = run_big(rejections);
    ASSERT_TRUE(ended.exited) << nyt::describe(ended);
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(ended.out == with_eol(kBanner + asks + kAsk)) << "output of " << ended.out.size() << " bytes";

    const Result completed = run_big(rejections + "0\n");
    ASSERT_TRUE(completed.exited) << nyt::describe(completed);
    EXPECT_EQ(completed.status, 0);
    EXPECT_TRUE(completed.out == with_eol(kBanner + asks + kAsk + kNoMan))
        << "output of " << completed.out.size() << " bytes";
}

}  // namespace
