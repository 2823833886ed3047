/* SPDX-FileCopyrightText: the nyilvantartas authors */
/* SPDX-License-Identifier: MIT */
/* alternate ROUNDS INPUT PROGRAM...: runs the programs by turns on INPUT, so that a busy machine
 * slows each alike, and prints each one's median wall ms and peak resident KiB. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static int compare(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    /* Subtracting and converting to int would turn a difference such as 0.4 into 0, a false tie. */
    return x < y ? -1 : x > y;
}

static double median(double* v, int n)
{
    qsort(v, (size_t)n, sizeof *v, compare);
    /* For n = 4 this averages v[1] and v[2], the middle pair after the sort. */
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv)
{
    const int rounds = argc < 4 ? 0 : atoi(argv[1]), n = argc - 3;
    if (rounds < 1) {
        fprintf(stderr, "usage: alternate ROUNDS INPUT PROGRAM...\n");
        return 2;
    }
    /* One block holds both tables: wall times first, then peak sizes, each with a run of `rounds`
       slots per program. */
    double *wall = calloc(2 * (size_t)(n * rounds), sizeof *wall), *rss = wall + n * rounds;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    /* The file is opened anew in each child, so every run reads INPUT from its start. */
    posix_spawn_file_actions_addopen(&actions, 0, argv[2], O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int i = 0; i < n * rounds; ++i) {
        char* child_argv[] = {argv[3 + i % n], NULL};
        /* With n = 2 and rounds = 3, i = 3 is program 1 in round 1, slot 1 * 3 + 1 = 4. */
        const int at = i % n * rounds + i / n;
        struct timespec t0, t1;
        struct rusage usage;
        pid_t pid;
        int status;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        if (posix_spawn(&pid, child_argv[0], &actions, NULL, child_argv, environ) != 0 ||
            wait4(pid, &status, 0, &usage) != pid) {
            perror(child_argv[0]);
            return 1;
        }
        clock_gettime(CLOCK_MONOTONIC, &t1);
        /* The nanosecond difference may be negative: from 1.9 s to 2.1 s gives 1000 - 800 = 200
           ms. */
        wall[at] = (double)(t1.tv_sec - t0.tv_sec) * 1e3 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6;
        rss[at] = (double)usage.ru_maxrss;
    }
    for (int p = 0; p < n; ++p) {
        printf("%.4f %.0f\n", median(wall + p * rounds, rounds), median(rss + p * rounds, rounds));
    }
    return 0;
}
