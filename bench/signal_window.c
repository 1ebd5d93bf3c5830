/* The window at start in which a signal still kills the program by its
   default action, before its handler is installed. For each delay, TRIALS
   runs of PROGRAM (standard input a pipe held open, so that a refusal waits
   for a key) get SIGNAL that many microseconds after fork; prints how many
   died of the signal instead of ending through the break end with status 0.

     cc -O2 -o build/signal_window bench/signal_window.c
     build/signal_window build/zukira 200 15 800 1000 1200 1400 1600 2000

   Compare with a C program that installs its handler first thing in main:
   what is left of the window is the kernel's exec and the dynamic loader. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <fcntl.h>

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char **argv) {
  if (argc < 4) { fprintf(stderr, "usage: signal_window PROGRAM TRIALS SIGNAL [delays_us...]\n"); return 2; }
  const char *program = argv[1];
  int trials = atoi(argv[2]);
  int sig = atoi(argv[3]);
  for (int a = 4; a < argc; ++a) {
    long delay = atol(argv[a]);
    int killed = 0, other = 0;
    for (int t = 0; t < trials; ++t) {
      int in[2];
      if (pipe(in) != 0) return 1;
      long long t0 = now_ns();
      pid_t pid = fork();
      if (pid == 0) {
        dup2(in[0], 0);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(in[0]); close(in[1]); close(null);
        char *args[] = {(char *)program, NULL};
        char *env[] = {"LANG=C.UTF-8", "HOME=/nonexistent", "PATH=/usr/bin:/bin", NULL};
        execve(program, args, env);
        _exit(127);
      }
      close(in[0]);
      while (now_ns() - t0 < delay * 1000LL) {}
      kill(pid, sig);
      int status;
      waitpid(pid, &status, 0);  /* the handler turns the signal into a break end */
      close(in[1]);
      if (WIFSIGNALED(status)) ++killed;
      else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++other;
    }
    printf("delay %6ld us: %3d of %d killed by the signal, %d other\n", delay, killed, trials, other);
  }
  return 0;
}
