// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Random, fuzz-found and very large inputs, and reads that fail for another reason than the
// end of input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_text.hpp"
#include "harness.hpp"

namespace {

using namespace std::string_literals;
using nyt::expect_exit;
using nyt::Options;
using nyt::Stdin;
using namespace nyt::text;

const std::string kSpaces = " \t\n\r\v\f";  // all that splits tokens

// The model: an independent statement of the dialog for any input, the oracle of random and
// fuzz-found inputs.
std::vector<std::string> tokens_of(const std::string& input)
{
    std::vector<std::string> all(1);
    for (const char c : input) {
        if (kSpaces.find(c) == std::string::npos) {
            all.back() += c;
        } else if (!all.back().empty()) {
            all.emplace_back();
        }
    }
    if (all.back().empty()) {
        all.pop_back();
    }
    return all;
}

// The count that a token gives, or -1: an optional sign, then the digits up to the first
// other byte; "0" is the only spelling of 0.
int count_of(const std::string& token)
{
    std::size_t k = token[0] == '+' || token[0] == '-' ? 1 : 0;
    long value = 0;
    for (; k < token.size() && token[k] >= '0' && token[k] <= '9' && value <= kCapacity; ++k) {
        value = value * 10 + (token[k] - '0');
    }
    if (value > kCapacity || (token[0] == '-' && value != 0) || (value == 0 && token != "0")) {
        return -1;
    }
    return static_cast<int>(value);
}

// A Windows text-mode read sees the input up to its first Ctrl-Z.
nyt::Expected model(const std::string& input)
{
    const auto all = tokens_of(nyt::target.windows ? input.substr(0, input.find('\x1A')) : input);
    nyt::Expected e{kBanner, 1};
    std::size_t next = 0;
    int n = -1;
    while (n < 0) {
        e.out += kAsk;
        if (next == all.size()) {
            return e;
        }
        n = count_of(all[next++]);
    }
    int first = 0;
    int men = 0;
    for (int k = 1; k <= n; ++k) {
        e.out += person(k);
        if (next < all.size() && all[next++][0] == '1' && men++ == 0) {
            first = k;
        }
    }
    e.out += men > 0 ? man(first, men) : kNoMan;
    e.status = 0;
    return e;
}

void expect_as_model(const std::string& input, Stdin in)
{
    SCOPED_TRACE("input " + testing::PrintToString(input));
    expect_exit(nyt::run(input, {.in = in}), model(input));
}

// Random inputs: some plain random bytes, most shaped like dialogs (a count from a list of
// tricky spellings, then tokens of digits and odd bytes) so that they reach the report.
std::string random_input(std::mt19937& rng)
{
    auto pick = [&rng](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    std::string text;
    if (pick(4) == 0) {
        for (std::size_t k = pick(2) == 0 ? pick(40) : pick(3000); k > 0; --k) {
            text += static_cast<char>(pick(256));
        }
        return text;
    }
    static const std::vector<std::string> counts = {
        "0",   "00",  "-0", "+0",         "1",           "3", "+3", "03",    "3x",   "7",   "99",
        "100", "101", "-1", "4294967299", "-4294967293", "x", "",   "1\x1A", "\x1A", "2\r", "5\0"s};
    static const std::string bytes = "0123456789+-1111x\xC3\xA9\xA0\x85\xFF\x1A\r\0"s;
    const std::size_t tokens = pick(12);
    text += counts[pick(counts.size())];
    for (std::size_t t = 0; t < tokens; ++t) {
        for (std::size_t s = 1 + pick(2); s > 0; --s) {
            text += kSpaces[pick(kSpaces.size())];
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
    for (int k = 0; k < 25 && !HasFatalFailure(); ++k) {
        expect_as_model(random_input(rng), k % 2 == 0 ? Stdin::Pipe : Stdin::File);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, testing::Range(1, 9));

// Every saved fuzz input: the seed dialogs and whatever a campaign found.
std::vector<std::string> corpus_files()
{
    std::vector<std::string> files;
    for (const char* dir : {"seeds", "regressions"}) {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(NYILVANTARTAS_SOURCE_DIR) / "fuzz" / dir)) {
            if (!entry.path().filename().string().starts_with(".")) {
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
                                 std::filesystem::path(param_info.param).filename().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](unsigned char c) {
                                     return std::isalnum(c) == 0;
                                 },
                                 '_');
                             return name;
                         });

// A read that fails for another reason than the end of input (memory exhausted by a token
// larger than the address space allows) must not pass for the end: nothing more, status 1.
constexpr rlim_t kLimit = 256UL << 20;
const Options kLimited{.address_space = kLimit};

class MemoryExhausted : public testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why = nyt::cannot_run_under(kLimited, "0\n", {kBanner + kAsk + kNoMan, 0})) {
            GTEST_SKIP() << *why;
        }
    }
};

TEST_F(MemoryExhausted, HugeTokenAtCountPrompt)
{
    expect_exit(nyt::run(std::string(kLimit, '7') + "\n", kLimited), {kBanner + kAsk, 1});
}

// The first ID fits; the second cannot be stored, so no report ("a man, the first") appears.
TEST_F(MemoryExhausted, HugeIdDuringIdEntry)
{
    expect_exit(nyt::run("3 1 1" + std::string(kLimit, '5') + " 1\n", kLimited),
                {kBanner + kAsk + persons(2), 1});
}

// The same limit with IDs that fit: the failure above is the token's.
TEST_F(MemoryExhausted, LimitAloneChangesNothing)
{
    expect_exit(nyt::run("3 1 1" + std::string(1 << 20, '5') + " 1\n", kLimited),
                {kBanner + kAsk + persons(3) + man(1, 3), 0});
}

// Very large inputs (label "big"), stored and reported correctly.
const Options kBig{.timeout = std::chrono::minutes(5)};

TEST(Big, OneIdOf100MiB)
{
    expect_exit(
        nyt::run("2 2" + std::string(100 << 20, '1') + " 1" + std::string(100 << 20, '0'), kBig),
        {kBanner + kAsk + persons(2) + man(2, 1), 0});
}

TEST(Big, HundredIdsOf10MiB)
{
    std::string input = "100\n";
    for (int k = 1; k <= 100; ++k) {
        input += (k == 37 || k == 100 ? '1' : '2') + std::string((10 << 20) - 1, '9') + "\n";
    }
    expect_exit(nyt::run(std::move(input), kBig), {kBanner + kAsk + persons(100) + man(37, 2), 0});
}

TEST(Big, MillionDigitCounts)
{
    expect_exit(nyt::run(std::string(1000000, '0') + "3 5 6 17\n", kBig),
                {kBanner + kAsk + persons(3) + man(3, 1), 0});
    expect_exit(nyt::run(std::string(1000000, '9') + " 0\n", kBig), {kBanner + ask(2) + kNoMan, 0});
}

TEST(Big, MillionRejectedCounts)
{
    std::string rejections;
    for (int k = 0; k < 1000000; ++k) {
        rejections += k % 2 == 0 ? "x\n" : "101 ";
    }
    expect_exit(nyt::run(rejections, kBig), {kBanner + ask(1000001), 1});
    expect_exit(nyt::run(rejections + "0\n", kBig), {kBanner + ask(1000001) + kNoMan, 0});
}

}  // namespace
