// nyilvantartas: builds a register of up to MaxN personal identification
// numbers and reports whether it holds a man, the first man's ordinal and
// how many men it holds. A man's number begins with the digit 1.

#include <cstdlib>
#include <iostream>
#include <string>

constexpr int MaxN = 100;

int main()
{
    // Unsynchronised streams read and write in blocks instead of a byte at a
    // time through stdio. std::cin stays tied to std::cout, and every prompt
    // is flushed explicitly anyway, so a prompt is always visible before a
    // read waits. The streams keep the classic locale: tokens split on the
    // six ASCII white-space characters only, whatever the user's locale.
    std::ios_base::sync_with_stdio(false);

    std::cout << "Morvelint!" << std::endl;

    std::string X[MaxN];
    std::string s;
    int N = 0;

    // Count entry: ask until the token is a count from 0 to MaxN. A value of
    // 0 is only a count when the token is exactly "0"; "00", "abc" and "-"
    // also convert to 0 and are rejected. strtoll saturates instead of
    // wrapping, so a token far out of range can never be taken for a small
    // count, and trailing characters after the digits are ignored.
    long long count = -1;
    do {
        std::cout << "Hanyan vannak a nyilvantartasban? :" << std::flush;
        if (!(std::cin >> s)) {
            // No count can ever arrive: the dialog did not complete.
            return 1;
        }
        count = std::strtoll(s.c_str(), nullptr, 10);
    } while (count < 0 || count > MaxN || (count == 0 && s != "0"));
    N = static_cast<int>(count);

    // ID entry: every number is stored as typed. When input ends early the
    // remaining prompts are still written and their entries stay empty; a
    // read that fails for any other reason (an I/O error, memory exhausted
    // by a huge token) must not pass for a complete register.
    for (int i = 0; i < N; ++i) {
        std::cout << "A(z) " << i + 1 << ". szemely szem.szama? :" << std::flush;
        if (!(std::cin >> X[i]) && std::cin.bad()) {
            return 1;
        }
        // Reading grows the entry by doubling; giving back the unused part
        // keeps a register of long IDs near the size of what was typed, and
        // the allocator can reuse the spare block for the next entry. When
        // memory is short this quietly keeps the larger block.
        X[i].shrink_to_fit();
    }

    // The search: stop at the first entry that begins with "1". An empty
    // entry has no first character and is never a man's.
    int j = 0;
    while (j < N && X[j].compare(0, 1, "1") != 0) {
        ++j;
    }
    const bool VAN = j < N;
    // 0xE9 is the accented e of the home platform's code page, written as a
    // raw byte whatever the terminal expects.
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
    // reach its user and must not be reported as a success.
    return std::cout ? 0 : 1;
}
