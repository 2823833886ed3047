// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
#include "model.hpp"

#include <vector>

#include "dialog_text.hpp"

namespace nyt {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> tokens(const std::string& input)
{
    std::vector<std::string> all;
    std::string token;
    for (const char c : input) {
        if (!is_space(c)) {
            token += c;
        } else if (!token.empty()) {
            all.push_back(token);
            token.clear();
        }
    }
    if (!token.empty()) {
        all.push_back(token);
    }
    return all;
}

// Whether the token is a count from 0 to the capacity, and which: an optional sign,
// then the digits up to the first other byte; "0" is the only spelling of 0.
bool count_of(const std::string& token, int& count)
{
    std::size_t k = 0;
    bool negative = false;
    if (k < token.size() && (token[k] == '+' || token[k] == '-')) {
        negative = token[k] == '-';
        ++k;
    }
    long value = 0;
    bool big = false;
    for (; k < token.size() && token[k] >= '0' && token[k] <= '9'; ++k) {
        value = value * 10 + (token[k] - '0');
        if (value > text::kCapacity) {
            big = true;  // out of range, however many digits follow
            value = text::kCapacity + 1;
        }
    }
    if (big || (negative && value != 0)) {
        return false;
    }
    if (value == 0 && token != "0") {
        return false;
    }
    count = static_cast<int>(value);
    return true;
}

}  // namespace

Expected model(const std::string& input, bool windows)
{
    const std::vector<std::string> all =
        tokens(windows ? input.substr(0, input.find('\x1A')) : input);
    Expected e{text::kBanner, 0};

    std::size_t next = 0;
    int n = -1;
    while (n < 0) {
        e.out += text::kAsk;
        if (next == all.size()) {
            e.status = 1;
            return e;
        }
        if (!count_of(all[next++], n)) {
            n = -1;
        }
    }

    int first = 0;
    int men = 0;
    for (int k = 1; k <= n; ++k) {
        e.out += text::person(k);
        const std::string id = next < all.size() ? all[next++] : "";
        if (!id.empty() && id[0] == '1') {
            ++men;
            if (first == 0) {
                first = k;
            }
        }
    }
    e.out += men > 0 ? text::man(first, men) : text::kNoMan;
    return e;
}

}  // namespace nyt
