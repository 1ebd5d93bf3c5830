/* peak [-o FILE] PROGRAM [ARG...]
 *
 * Runs a program and prints its peak resident memory in KiB, to FILE or to
 * standard error; the exit status is the program's.
 *
 * The peak that wait4 reports for a child includes the memory of the process
 * that forked it, as it stood before exec; this launcher is small, so the
 * figure is that of the program itself. */
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  const char *out = NULL;
  int first = 1;
  if (argc > 3 && strcmp(argv[1], "-o") == 0) {
    out = argv[2];
    first = 3;
  }
  if (first >= argc) return 2;
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[first], argv + first);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) return 2;
  FILE *f = out != NULL ? fopen(out, "w") : stderr;
  if (f != NULL) {
    fprintf(f, "%ld\n", usage.ru_maxrss);
    if (out != NULL) fclose(f);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
