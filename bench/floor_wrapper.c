/* The floor of an end-to-end run: a wrapper that does only what any wrapper
   of this shape does. It starts the floor program, which writes the one-line
   script, waits for it, reads the script back, takes the command that stands
   before the target name, and runs it on the name as typed, through the
   shell, as the zukira command does:
     floor_wrapper FLOOR COMMAND NAME
   runs FLOOR COMMAND in the current directory, then
     sh -c 'COMMAND "$1"' zukira NAME
   It makes no run directory, takes no lock, and leaves the script in place
   (the next run rewrites it). */
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static const char kTarget[] = " MEMO.TXT \r\n";

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    execl(argv[1], argv[1], argv[2], (char *)NULL);
    _exit(127);
  }
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return 125;

  char script[512];
  FILE *f = fopen("ZUKIRAEX.BAT", "rb");
  if (f == NULL) return 125;
  size_t n = fread(script, 1, sizeof script - 1, f);
  fclose(f);
  script[n] = '\0';
  size_t tail = sizeof kTarget - 1;
  if (n <= tail || strlen(script) != n || strcmp(script + n - tail, kTarget) != 0) return 125;

  /* COMMAND "$1" in place of COMMAND MEMO.TXT CR LF. */
  static const char kArgument[] = " \"$1\"";
  size_t command = n - tail;
  if (command + sizeof kArgument > sizeof script) return 125;
  memcpy(script + command, kArgument, sizeof kArgument);
  execl("/bin/sh", "sh", "-c", script, "zukira", argv[3], (char *)NULL);
  return 126;
}
