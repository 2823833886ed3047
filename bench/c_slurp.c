/* SPDX-FileCopyrightText: the nyilvantartas authors */
/* SPDX-License-Identifier: MIT */
/* The floor for bulk input: reads all of standard input into memory, 1 MiB at a time. */
#include <stdlib.h>
#include <unistd.h>

#define Block ((size_t)1 << 20)

int main(void)
{
    size_t cap = Block, len = 0;
    char* buf = malloc(cap);
    ssize_t n;
    while (buf != NULL && (n = read(0, buf + len, Block)) > 0) {
        len += (size_t)n;
        if (cap - len < Block && (buf = realloc(buf, cap *= 2)) == NULL) {
            return 1;
        }
    }
    if (buf == NULL) {
        return 1;
    }
    free(buf);
    return 0;
}
