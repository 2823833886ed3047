/* SPDX-FileCopyrightText: the nyilvantartas authors */
/* SPDX-License-Identifier: MIT */
/* alternate ROUNDS INPUT PROGRAM...
 *
 * Runs each PROGRAM ROUNDS times, taking turns (A, B, A, B, ...) so that a
 * noisy machine weighs on all of them alike, with the file INPUT as standard
 * input and standard output to /dev/null. Prints one line per program: the
 * median wall time in milliseconds and the median peak resident memory in
 * KiB. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

static int compare(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static double median(double *v, int n)
{
    qsort(v, (size_t)n, sizeof *v, compare);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    if (argc < 4 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: alternate ROUNDS INPUT PROGRAM...\n");
        return 2;
    }
    const int rounds = atoi(argv[1]), programs = argc - 3;
    double *wall = calloc((size_t)(programs * rounds), sizeof *wall);
    double *rss = calloc((size_t)(programs * rounds), sizeof *rss);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, argv[2], O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int r = 0; r < rounds; ++r) {
        for (int p = 0; p < programs; ++p) {
            char *child_argv[] = {argv[3 + p], NULL};
            struct timespec t0, t1;
            struct rusage usage;
            pid_t pid;
            int status;
            clock_gettime(CLOCK_MONOTONIC, &t0);
            if (posix_spawn(&pid, argv[3 + p], &actions, NULL, child_argv, environ) != 0 ||
                wait4(pid, &status, 0, &usage) != pid) {
                perror(argv[3 + p]);
                return 1;
            }
            clock_gettime(CLOCK_MONOTONIC, &t1);
            wall[p * rounds + r] =
                (double)(t1.tv_sec - t0.tv_sec) * 1e3 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6;
            rss[p * rounds + r] = (double)usage.ru_maxrss;
        }
    }
    for (int p = 0; p < programs; ++p) {
        printf("%.4f %.0f\n", median(wall + p * rounds, rounds), median(rss + p * rounds, rounds));
    }
    return 0;
}
