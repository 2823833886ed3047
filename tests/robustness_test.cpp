// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Hostile, random and very large inputs, and reads that fail for another
// reason than the end of input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_text.hpp"
#include "expect.hpp"
#include "model.hpp"

namespace {

using namespace std::string_literals;
using nyt::expect_exit;
using nyt::Options;
using nyt::Result;
using nyt::Stdin;
using namespace nyt::text;

// Runs the program on input and compares it with the model's account.
void expect_as_model(const std::string& input, Stdin in)
{
    SCOPED_TRACE("input " + testing::PrintToString(input));
    Options options;
    options.in = in;
    expect_exit(nyt::run(input, options), nyt::model(input, nyt::target().windows));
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
        "0",   "00",  "-0", "+0",         "1",           "3", "+3", "03",    "3x",   "7",   "99",
        "100", "101", "-1", "4294967299", "-4294967293", "x", "",   "1\x1A", "\x1A", "2\r", "5\0"s};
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
    for (const char* dir : {"seeds", "regressions"}) {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(NYILVANTARTAS_SOURCE_DIR) / "fuzz" / dir)) {
            if (entry.path().filename().string()[0] != '.') {
                files.push_back(entry.path().string());
            }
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
    std::ostringstream input;
    input << file.rdbuf();
    expect_as_model(input.str(), Stdin::File);
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzCorpus, testing::ValuesIn(corpus_files()),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                             std::string name =
                                 param_info.param.substr(param_info.param.rfind('/') + 1);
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

Options limited()
{
    Options options;
    options.address_space = kLimit;
    return options;
}

class MemoryExhausted : public testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why =
                nyt::cannot_run_under(limited(), "0\n", {kBanner + kAsk + kNoMan, 0})) {
            GTEST_SKIP() << *why;
        }
    }
};

void expect_under_limit(const std::string& input, const nyt::Expected& expected)
{
    expect_exit(nyt::run(input, limited()), expected);
}

TEST_F(MemoryExhausted, HugeTokenAtCountPrompt)
{
    expect_under_limit(std::string(kLimit, '7') + "\n", {kBanner + kAsk, 1});
}

TEST_F(MemoryExhausted, HugeIdDuringIdEntry)
{
    // The first ID fits; the second cannot be stored, so the report, which
    // would say "a man, the first" with status 0, must not appear.
    expect_under_limit("3 1 1" + std::string(kLimit, '5') + " 1\n",
                       {kBanner + kAsk + persons(2), 1});
}

TEST_F(MemoryExhausted, LimitAloneChangesNothing)
{
    // The same limit with IDs that fit: the failure above is the token's.
    expect_under_limit("3 1 1" + std::string(1 << 20, '5') + " 1\n",
                       {kBanner + kAsk + persons(3) + man(1, 3), 0});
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
    expect_exit(run_big("2 2" + std::string(100 << 20, '1') + " 1" + std::string(100 << 20, '0')),
                {kBanner + kAsk + persons(2) + man(2, 1), 0});
}

TEST(Big, HundredIdsOf10MiB)
{
    std::string input = "100\n";
    for (int k = 1; k <= 100; ++k) {
        input += std::string(1, k == 37 || k == 100 ? '1' : '2') +
                 std::string((10 << 20) - 1, '9') + "\n";
    }
    expect_exit(run_big(input), {kBanner + kAsk + persons(100) + man(37, 2), 0});
}

TEST(Big, MillionDigitCounts)
{
    expect_exit(run_big(std::string(1000000, '0') + "3 5 6 17\n"),
                {kBanner + kAsk + persons(3) + man(3, 1), 0});
    expect_exit(run_big(std::string(1000000, '9') + " 0\n"), {kBanner + ask(2) + kNoMan, 0});
}

TEST(Big, MillionRejectedCounts)
{
    std::string rejections;
    for (int k = 0; k < 1000000; ++k) {
        rejections += k % 2 == 0 ? "x\n" : "101 ";
    }
    expect_exit(run_big(rejections), {kBanner + ask(1000001), 1});
    expect_exit(run_big(rejections + "0\n"), {kBanner + ask(1000001) + kNoMan, 0});
}

}  // namespace
