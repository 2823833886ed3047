// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The least that a C++ program with streams does: read a word from std::cin
// and write it to std::cout. Built by debian/rules build-arch, linked against
// the shared libstdc++ with Debian's flags, it is the floor that the Debian
// package's program starts from.
#include <iostream>
#include <string>

int main()
{
    std::string word;
    std::cin >> word;
    std::cout << word;
}
