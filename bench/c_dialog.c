/* SPDX-FileCopyrightText: the nyilvantartas authors */
/* SPDX-License-Identifier: MIT */
/* The yardstick: the same dialog in C with <stdio.h>, as a careful C programmer writes it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MaxN 100

static int is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* -1 at the end of input */
static long read_token(char** buf, size_t* cap)
{
    size_t len = 0;
    int c;
    while (is_space(c = getchar())) {
    }
    for (; c != EOF && !is_space(c); c = getchar()) {
        if (len + 1 >= *cap && (*buf = realloc(*buf, *cap = *cap ? *cap * 2 : 64)) == NULL) {
            exit(1);
        }
        (*buf)[len++] = (char)c;
    }
    if (len == 0) {
        return -1;
    }
    (*buf)[len] = '\0';
    return (long)len;
}

int main(void)
{
    char *X[MaxN] = {0}, *s = NULL;
    size_t cap[MaxN] = {0}, scap = 0;
    long long N;
    int i, j, DB = 0;

    puts("Morvelint!");
    fflush(stdout);
    do {
        /* A prompt that cannot be written gets no answer. */
        fputs("Hanyan vannak a nyilvantartasban? :", stdout);
        if (fflush(stdout) == EOF || read_token(&s, &scap) < 0) {
            return 1;
        }
        N = strtoll(s, NULL, 10);
    } while (N < 0 || N > MaxN || (N == 0 && strcmp(s, "0") != 0));
    for (i = 0; i < N; ++i) {
        printf("A(z) %d. szemely szem.szama? :", i + 1);
        if (fflush(stdout) == EOF || (read_token(&X[i], &cap[i]) < 0 && ferror(stdin))) {
            return 1;
        }
    }
    for (j = 0; j < N && !(X[j] != NULL && X[j][0] == '1'); ++j) {
    }
    if (j < N) {
        printf("Van f\xE9rfi\n");
        fflush(stdout);
        printf("A ferfi sorszama: %d\n", j + 1);
    } else {
        printf("Nincs f\xE9rfi\n");
    }
    fflush(stdout);
    for (i = 0; i < N; ++i) {
        DB += X[i] != NULL && X[i][0] == '1';
    }
    printf("DB=%d\n", DB);
    return fclose(stdout) == 0 ? 0 : 1;
}
