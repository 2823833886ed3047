/* SPDX-FileCopyrightText: the nyilvantartas authors */
/* SPDX-License-Identifier: MIT */
/* alternate ROUNDS INPUT file|pipe PROGRAM...
 *
 * Runs each PROGRAM ROUNDS times, taking turns (A, B, A, B, ...) so that a
 * noisy machine weighs on all of them alike, with INPUT as standard input
 * (opened as the file, or written into a pipe by a helper process) and
 * standard output to /dev/null. Prints one line per program: the median
 * wall time in milliseconds and the median peak resident memory in KiB. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

/* Copies the file into the pipe's write end, in a child of its own. */
static pid_t feed(const char *input, int out)
{
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        const int in = open(input, O_RDONLY);
        static char buf[1 << 16];
        ssize_t n;
        while (in >= 0 && (n = read(in, buf, sizeof buf)) > 0) {
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = write(out, buf + done, (size_t)(n - done));
                if (w <= 0) {
                    _exit(0);
                }
                done += w;
            }
        }
        _exit(0);
    }
    return pid;
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: alternate ROUNDS INPUT file|pipe PROGRAM...\n");
        return 2;
    }
    const int rounds = atoi(argv[1]);
    const char *input = argv[2];
    const int piped = strcmp(argv[3], "pipe") == 0;
    const int programs = argc - 4;
    double *wall = calloc((size_t)(programs * rounds), sizeof *wall);
    double *rss = calloc((size_t)(programs * rounds), sizeof *rss);
    const int null = open("/dev/null", O_WRONLY);

    for (int r = 0; r < rounds; ++r) {
        for (int p = 0; p < programs; ++p) {
            int in_fd;
            int pipe_fds[2] = {-1, -1};
            pid_t feeder = -1;
            if (piped) {
                if (pipe(pipe_fds) < 0) {
                    return 1;
                }
                feeder = feed(input, pipe_fds[1]);
                close(pipe_fds[1]);
                in_fd = pipe_fds[0];
            } else {
                in_fd = open(input, O_RDONLY);
            }
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
            posix_spawn_file_actions_adddup2(&actions, null, 1);
            char *child_argv[] = {argv[4 + p], NULL};
            struct timespec t0, t1;
            pid_t pid;
            clock_gettime(CLOCK_MONOTONIC, &t0);
            if (posix_spawn(&pid, argv[4 + p], &actions, NULL, child_argv, environ) != 0) {
                perror(argv[4 + p]);
                return 1;
            }
            int status;
            struct rusage usage;
            wait4(pid, &status, 0, &usage);
            clock_gettime(CLOCK_MONOTONIC, &t1);
            posix_spawn_file_actions_destroy(&actions);
            close(in_fd);
            if (feeder > 0) {
                waitpid(feeder, NULL, 0);
            }
            wall[p * rounds + r] = (double)(t1.tv_sec - t0.tv_sec) * 1e3 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6;
            rss[p * rounds + r] = (double)usage.ru_maxrss;
        }
    }
    for (int p = 0; p < programs; ++p) {
        printf("%.4f %.0f\n", median(wall + p * rounds, rounds), median(rss + p * rounds, rounds));
    }
    return 0;
}
