/* SPDX-FileCopyrightText: the nyilvantartas authors */
/* SPDX-License-Identifier: MIT */
/* The floor for bulk input: reads all of standard input into memory in
 * blocks of 1 MiB and does nothing else. */
#include <stdlib.h>
#include <unistd.h>

int main(void)
{
    const size_t block = (size_t)1 << 20;
    size_t cap = block;
    size_t len = 0;
    char *buf = malloc(cap);
    if (buf == NULL) {
        return 1;
    }
    for (;;) {
        if (cap - len < block) {
            char *p = realloc(buf, cap * 2);
            if (p == NULL) {
                return 1;
            }
            buf = p;
            cap *= 2;
        }
        ssize_t n = read(0, buf + len, block);
        if (n <= 0) {
            break;
        }
        len += (size_t)n;
    }
    free(buf);
    return 0;
}
