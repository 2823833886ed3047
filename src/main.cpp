// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// nyilvantartas: builds a register of up to MaxN personal identification
// numbers and reports whether it holds a man, the first man's ordinal and
// how many men it holds. A man's number begins with the digit 1.

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

constexpr int MaxN = 100;

// Whether shrink_to_fit may throw is left to the library; a throw would end
// the run by std::terminate. Build only where it cannot (libstdc++ and libc++
// declare it noexcept and keep the larger block when memory is short).
static_assert(noexcept(std::declval<std::string&>().shrink_to_fit()));

int main()
{
    // Unsynchronised streams read and write in blocks rather than a byte at
    // a time; every prompt is flushed before a read all the same.
    std::ios_base::sync_with_stdio(false);

    std::cout << "Morvelint!" << std::endl;

    std::string X[MaxN];
    std::string s;

    // Count entry. strtoll saturates instead of wrapping, so a token far out
    // of range is never taken for a small count; 0 counts only as "0".
    long long count;
    do {
        // A prompt that cannot be written, or no count that can ever arrive:
        // the dialog cannot complete, and reading on would only drain input.
        if (!(std::cout << "Hanyan vannak a nyilvantartasban? :" << std::flush) ||
            !(std::cin >> s)) {
            return 1;
        }
        count = std::strtoll(s.c_str(), nullptr, 10);
    } while (count < 0 || count > MaxN || (count == 0 && s != "0"));
    const int N = static_cast<int>(count);

    // ID entry. Input that ends early leaves the remaining entries empty; a
    // read that fails otherwise (an I/O error, memory exhausted by a huge
    // token) must not pass for a complete register.
    for (int i = 0; i < N; ++i) {
        if (!(std::cout << "A(z) " << i + 1 << ". szemely szem.szama? :" << std::flush)) {
            return 1;
        }
        if (!(std::cin >> X[i]) && std::cin.bad()) {
            return 1;
        }
        // Reading grows the entry by doubling: give back the unused part, so
        // a register of long IDs stays near the size of what was typed.
        X[i].shrink_to_fit();
    }

    // The search stops at the first man; an empty entry is never a man's.
    int j = 0;
    while (j < N && X[j].compare(0, 1, "1") != 0) {
        ++j;
    }
    const bool VAN = j < N;
    // 0xE9 is the home platform's accented e, written as a raw byte.
    if (VAN) {
        std::cout << "Van f\xE9rfi" << std::endl;
        const int S = j + 1;
        std::cout << "A ferfi sorszama: " << S << std::endl;
    } else {
        std::cout << "Nincs f\xE9rfi" << std::endl;
    }

    // The count: a separate pass over the whole register.
    int DB = 0;
    for (int i = 0; i < N; ++i) {
        if (X[i].compare(0, 1, "1") == 0) {
            ++DB;
        }
    }
    std::cout << "DB=" << DB << std::endl;

    // A dialog that could not be written (closed stdout, full disk) did not
    // reach its user and must not be reported as a success. A failed report
    // line needs no check of its own: nothing is read or written after it.
    return std::cout ? 0 : 1;
}
