/* The fair floor of a dispatch run: a program that does what the program's
   rules ask of a run that takes an entry, and no more:
     fair_program "NAME /BAT"
   - the break signals recorded and SIGPIPE ignored, the standard streams
     checked, standard input and output asked whether they are terminals;
   - ZUKIRA (absolute here) upper-cased and ZUKIRA.CFG found without regard
     to case (fair.h), opened, checked to be a regular file, and asked
     with F_OFD_GETLK whether another process holds a write lock on it;
   - the file read, the entry that takes the upper-cased name found;
   - the screen written in one piece, in CP932 with CR LF, as the program's
     (banner, the configuration directory, the entries, the judgement, the
     launch line);
   - the launch script ZUKIRAEX.BAT in the current directory, found without
     regard to case (the exact name, else the directory listed), written to
     a new file beside it that takes the old file's permission bits and then
     its name;
   - how it ended written on the wrapper's pipe for it, when there is one. */
#include "fair.h"

#include <signal.h>
#include <stdlib.h>

static volatile sig_atomic_t fair_break;
static void fair_record(int signal_number) { fair_break = signal_number; }

static char screen[kFairCfg + 1024];
static size_t screen_size;

static void put(const char *text, size_t n) {
  if (screen_size + n > sizeof screen) return;
  memcpy(screen + screen_size, text, n);
  screen_size += n;
}
#define PUT(literal) put(literal, sizeof literal - 1)
static void put_text(const char *text) { put(text, strlen(text)); }

int main(int argc, char **argv) {
  struct sigaction record = {.sa_handler = fair_record};
  struct sigaction ignore = {.sa_handler = SIG_IGN};
  for (int s = 0; s < 4; ++s) sigaction((int[]){SIGTERM, SIGHUP, SIGINT, SIGQUIT}[s], &record, NULL);
  sigaction(SIGPIPE, &ignore, NULL);
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd) return 1;
  }
  /* The wrapper's channel for the end report: a pipe, kept from what the
     program starts. */
  int report = -1;
  const char *channel = getenv("ZUKIRA_END_REPORT");
  struct stat st;
  if (channel != NULL) {
    int fd = atoi(channel);
    if (fd > 2 && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
      report = fd;
      fcntl(report, F_SETFD, FD_CLOEXEC);
    }
  }
  int keys_from_terminal = isatty(0), console = isatty(1);
  (void)keys_from_terminal;
  (void)console;
  if (argc != 2) return 1;

  /* The name: the command tail up to its blank, upper-cased. */
  char name[256];
  size_t name_size = strcspn(argv[1], " ");
  if (name_size >= sizeof name) return 1;
  memcpy(name, argv[1], name_size);
  name[name_size] = '\0';
  fair_upper(name);

  const char *dos_dir = getenv("ZUKIRA");
  char dir[kFairPath], cfg[kFairPath];
  if (dos_dir == NULL || fair_resolve(dos_dir, dir, cfg) != 0) return 1;
  int fd = open(cfg, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  struct flock lock = {.l_type = F_RDLCK, .l_whence = SEEK_SET};
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK) return 1;
  static char text[kFairCfg + 1], shown[kFairCfg + 1];
  size_t size = 0;
  for (ssize_t n; (n = read(fd, text + size, kFairCfg - size)) > 0;) size += (size_t)n;
  close(fd);
  memcpy(shown, text, size);

  PUT("[[ \314\247\262\331\223\252\224\273\225\312\314\337\333\270\336\327\321  ZUKIRA Ver.0.7  "
      "(C) ZUKIRA Developers 2026/12/20 ]]\r\n"
      "  [\212\302\213\253\225\317\220\224 ZUKIRA\202\311\202\346\202\350\201ACFG\303\336\250\332"
      "\270\304\330 \202\252\216w\222\350\202\263\202\352\202\334\202\265\202\275]\r\n"
      "  [CFG\303\336\250\332\270\304\330 : ");
  put_text(dos_dir);
  PUT("]\r\n[\314\247\262\331\223\252,\216\300\215s\272\317\335\304\336]\r\n");
  for (char *line = shown; line < shown + size;) {
    char *end = strstr(line, "\r\n");
    if (end == NULL) end = shown + size;
    if (memchr(line, ',', (size_t)(end - line)) != NULL && line[0] != '\'') {
      PUT(" ");
      put(line, (size_t)(end - line));
      PUT("\r\n");
    }
    line = end + 2;
  }
  char *head, *command;
  if (fair_entry(text, size, name, &head, &command) != 0) return 1;
  PUT("\r\n>\203t\203@\203C\203\213\223\252\202\360\224\273\222\350\202\265\202\334\202\267<\r\n"
      "[\224\255\214\251/");
  put_text(head);
  PUT("]\r\n\216\300\215s\202\265\202\334\202\267>");
  put_text(command);
  PUT(" ");
  put_text(name);
  PUT(" \r\n");
  if (write(1, screen, screen_size) < 0) return 1;

  /* The script, found as a DOS name in the current directory. */
  char script[kFairPath];
  if (fair_match(".", "ZUKIRAEX.BAT", script, &st) != 0) strcpy(script, "./ZUKIRAEX.BAT");
  char temporary[] = "./.ZUKIRAEX.BAT.XXXXXX";
  int out = mkstemp(temporary);
  if (out < 0) return 1;
  struct stat old;
  if (lstat(script, &old) == 0) fchmod(out, old.st_mode & 0777);
  char line[kFairPath];
  int n = snprintf(line, sizeof line, "%s %s \r\n", command, name);
  if (n <= 0 || n >= (int)sizeof line || write(out, line, (size_t)n) != n || close(out) != 0 ||
      rename(temporary, script) != 0) {
    unlink(temporary);
    return 1;
  }
  if (report >= 0) {
    static const char kEnd[] = "end=ordinary error=0 ctrl-copy=0\n";
    if (write(report, kEnd, sizeof kEnd - 1) < 0) return 1;
  }
  return 0;
}
