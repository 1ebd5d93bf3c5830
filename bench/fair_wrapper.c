/* The fair floor of an end-to-end run: a wrapper that does what the
   wrapper's rules ask of a run whose command runs, and no more:
     fair_wrapper PROGRAM NAME
   - the standard streams checked, the break signals caught (their
     dispositions kept for the command), SIGPIPE ignored; the program looked
     for beside the wrapper (its own path read, the program's tested);
   - where the screen goes: a terminal (standard output, else standard
     error; then, with tcgetpgrp, whether this is the foreground), or
     /dev/null, else standard error through a pipe, converted to UTF-8 with
     LF line ends and control pictures by the table the build makes
     (cp932_table.h), without iconv or a locale;
   - the program's environment without COMSPEC;
   - ZUKIRA.CFG found as the program finds it (fair.h), checked on its
     descriptor (a regular file of the user's or root's, not writable by
     others, no access ACL, at most 1 MiB) and so is the directory that
     holds it (found by the kernel's name for the descriptor and seen to
     hold that very file: the user's or root's, not writable by others
     unless sticky, no access ACL), read, and its entry found;
   - the place of the run directory: XDG_RUNTIME_DIR when it is the user's
     with mode 0700, else TMPDIR, else /tmp (the user's or root's, sticky
     when others may write it), held by a descriptor; the stale-directory
     look's stamp there asked once (a look at most once an hour);
   - the run directory made with mkdtemp under a umask of 077, opened by
     descriptor, checked, set to 0700 and locked for the run's life;
   - the program started with posix_spawn in that directory (by its
     descriptor), standard input /dev/null, the signals it gets and its
     mask as found (the break signals held over the start),
     a pipe for its end report (how it ended, for the hints a refusal
     gives) named in its environment, and the report read;
   - the script read through the directory's descriptor, checked to be a
     regular file of the user's holding exactly the entry's command, one
     blank, the target name and CR LF;
   - the directory listed through its descriptor, its entries and then
     itself removed;
   - the command's first word looked up (a shell built-in, else on PATH),
     the break signals held while the dispositions are put back, and
       sh -c 'COMMAND "$1"' zukira NAME
     run in the user's directory. */
#include "fair.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>

#include "platform/cp932_table.h"

extern char **environ;

static volatile sig_atomic_t fair_break;
static void fair_record(int signal_number) { fair_break = signal_number; }
static const int kBreaks[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

static int owned(const struct stat *st) { return st->st_uid == geteuid() || st->st_uid == 0; }

/* Whether an access ACL may give others more than the mode shows. */
static int acl_entries(int fd) {
  return fgetxattr(fd, "system.posix_acl_access", NULL, 0) > 0;
}

/* A place for the run directory, held by its descriptor, or -1. */
static int place(const char *path, int runtime) {
  struct stat st;
  if (path == NULL || path[0] != '/' || stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  if (runtime ? st.st_uid != geteuid() || (st.st_mode & 0777) != 0700
              : !owned(&st) || ((st.st_mode & 0002) && !(st.st_mode & S_ISVTX))) {
    return -1;
  }
  return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

/* The screen's bytes, CP932 with CR LF, as UTF-8 with LF; a control byte
   but TAB as its picture. A line may end in the next read: the byte held. */
static char converted[65536 * 3 + 16];
static size_t convert(const unsigned char *in, size_t n, unsigned char *held, int *has_held) {
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned b = in[i];
    unsigned code;
    if (*has_held) {
      *has_held = 0;
      unsigned lead = *held;
      code = b >= 0x40 && b <= 0xFC ? kCp932Double[lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31][b - 0x40]
                                    : 0xFFFF;
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      *held = (unsigned char)b;
      *has_held = 1;
      continue;
    } else if (b == '\r' && i + 1 < n && in[i + 1] == '\n') {
      continue;
    } else if (b < 0x20 && b != '\t' && b != '\n') {
      code = 0x2400 + b;
    } else {
      code = kCp932Single[b];
    }
    if (code == 0xFFFF) code = 0xFFFD;
    if (code < 0x80) {
      converted[out++] = (char)code;
    } else if (code < 0x800) {
      converted[out++] = (char)(0xC0 | (code >> 6));
      converted[out++] = (char)(0x80 | (code & 0x3F));
    } else {
      converted[out++] = (char)(0xE0 | (code >> 12));
      converted[out++] = (char)(0x80 | ((code >> 6) & 0x3F));
      converted[out++] = (char)(0x80 | (code & 0x3F));
    }
  }
  return out;
}

static int on_path(const char *word) {
  static const char *const kBuiltIns[] = {"true", "false", ":", "echo", "printf", "cd", "test", "["};
  for (size_t i = 0; i < sizeof kBuiltIns / sizeof *kBuiltIns; ++i) {
    if (strcmp(word, kBuiltIns[i]) == 0) return 1;
  }
  const char *path = getenv("PATH");
  char candidate[kFairPath];
  for (const char *at = path ? path : ""; *at;) {
    size_t n = strcspn(at, ":");
    if (snprintf(candidate, sizeof candidate, "%.*s/%s", (int)n, at, word) < (int)sizeof candidate &&
        access(candidate, X_OK) == 0) {
      return 1;
    }
    at += n + (at[n] == ':');
  }
  return 0;
}

int main(int argc, char **argv) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd) return 125;
  }
  struct sigaction found[4], record = {.sa_handler = fair_record};
  for (int s = 0; s < 4; ++s) sigaction(kBreaks[s], &record, &found[s]);
  struct sigaction ignore = {.sa_handler = SIG_IGN}, found_pipe;
  sigaction(SIGPIPE, &ignore, &found_pipe);
  if (argc != 3) return 2;
  const char *program = argv[1], *name = argv[2];
  char self[kFairPath];
  if (readlink("/proc/self/exe", self, sizeof self) < 0 || access(program, X_OK) != 0) return 125;

  /* Where the screen goes. */
  int screen_fd = -1, piped = 0;
  struct stat st, null;
  if (isatty(1)) {
    screen_fd = 1;
  } else if (isatty(2)) {
    screen_fd = 2;
  } else if (fstat(2, &st) == 0 && stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev &&
             S_ISCHR(st.st_mode)) {
    screen_fd = 2;
  } else {
    piped = 1;
  }
  int keys_from_terminal = 0;
  if (!piped && isatty(screen_fd)) {
    keys_from_terminal = isatty(0) && tcgetpgrp(screen_fd) == getpgrp();
  }

  /* The program's environment. */
  static char *environment[1024];
  size_t entries = 0;
  for (char **e = environ; *e && entries + 2 < sizeof environment / sizeof *environment; ++e) {
    if (strncmp(*e, "COMSPEC=", 8) != 0) environment[entries++] = *e;
  }
  environment[entries] = NULL;

  /* The entry, from ZUKIRA.CFG as the program will find it. */
  const char *dos_dir = getenv("ZUKIRA");
  char dir[kFairPath], cfg[kFairPath];
  if (dos_dir == NULL || fair_resolve(dos_dir, dir, cfg) != 0) return 125;
  int fd = open(cfg, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !owned(&st) ||
      (st.st_mode & 0022) || st.st_size > (1 << 20) || acl_entries(fd)) {
    return 125;
  }
  /* The directory that holds the file itself (a link's target, by the
     kernel's name for the descriptor), seen to hold that very file. */
  char held_at[64], real[kFairPath];
  snprintf(held_at, sizeof held_at, "/proc/self/fd/%d", fd);
  ssize_t real_size = readlink(held_at, real, sizeof real - 1);
  if (real_size <= 0) return 125;
  real[real_size] = '\0';
  char *real_name = strrchr(real, '/');
  *real_name++ = '\0';
  int dir_fd = open(real[0] ? real : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat dir_st, entry;
  if (dir_fd < 0 || fstat(dir_fd, &dir_st) != 0 || !owned(&dir_st) ||
      ((dir_st.st_mode & 0022) && !(dir_st.st_mode & S_ISVTX)) || acl_entries(dir_fd) ||
      fstatat(dir_fd, real_name, &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      entry.st_ino != st.st_ino || entry.st_dev != st.st_dev) {
    return 125;
  }
  close(dir_fd);
  static char text[kFairCfg + 1];
  size_t size = 0;
  for (ssize_t n; (n = read(fd, text + size, kFairCfg - size)) > 0;) size += (size_t)n;
  close(fd);
  const char *base = strrchr(name, '/') ? strrchr(name, '/') + 1 : name;
  char target[256];
  if (strlen(base) >= sizeof target) return 125;
  strcpy(target, base);
  fair_upper(target);
  char *head, *command;
  if (fair_entry(text, size, target, &head, &command) != 0) return 125;

  /* The run directory. */
  int place_fd = place(getenv("XDG_RUNTIME_DIR"), 1);
  const char *place_path = getenv("XDG_RUNTIME_DIR");
  if (place_fd < 0) {
    place_path = getenv("TMPDIR");
    place_fd = place(place_path, 0);
  }
  if (place_fd < 0) {
    place_path = "/tmp";
    place_fd = place(place_path, 0);
  }
  if (place_fd < 0) return 125;
  char stamp[64];
  snprintf(stamp, sizeof stamp, ".zukira-look.%u", (unsigned)geteuid());
  struct stat stamp_st;
  if (fstatat(place_fd, stamp, &stamp_st, AT_SYMLINK_NOFOLLOW) != 0 ||
      stamp_st.st_mtime + 3600 < time(NULL)) {
    int made = openat(place_fd, stamp, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) {
      futimens(made, NULL);
      close(made);
    }
  }
  char run_dir[kFairPath];
  snprintf(run_dir, sizeof run_dir, "%s/zukira.XXXXXX", place_path);
  mode_t umask_found = umask(077);
  char *made = mkdtemp(run_dir);
  umask(umask_found);
  if (made == NULL) return 125;
  const char *leaf = strrchr(run_dir, '/') + 1;
  int run_fd = openat(place_fd, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (run_fd < 0 || fstat(run_fd, &st) != 0 || st.st_uid != geteuid() || fchmod(run_fd, 0700) != 0 ||
      flock(run_fd, LOCK_EX | LOCK_NB) != 0) {
    return 125;
  }

  /* The program, in the run directory, with a pipe of its own for its end
     report, named in its environment. */
  int out[2] = {-1, -1}, report[2] = {-1, -1};
  if ((piped && pipe2(out, O_CLOEXEC) != 0) || pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0 ||
      fcntl(report[1], F_SETFD, 0) != 0) {
    return 125;
  }
  char report_entry[64];
  snprintf(report_entry, sizeof report_entry, "ZUKIRA_END_REPORT=%d", report[1]);
  environment[entries] = report_entry;
  environment[entries + 1] = NULL;
  char argument[300];
  snprintf(argument, sizeof argument, "%s /BAT", base);
  char *args[] = {(char *)program, argument, NULL};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addfchdir_np(&actions, run_fd);
  if (!keys_from_terminal) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, piped ? out[1] : screen_fd, 1);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s = 0; s < 4; ++s) {
    if (found[s].sa_handler == SIG_DFL) sigaddset(&defaults, kBreaks[s]);
  }
  if (found_pipe.sa_handler == SIG_DFL) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t mask_found, breaks;
  sigemptyset(&breaks);
  for (int s = 0; s < 4; ++s) sigaddset(&breaks, kBreaks[s]);
  sigprocmask(SIG_BLOCK, &breaks, &mask_found);
  posix_spawnattr_setsigmask(&attributes, &mask_found);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child;
  int error = posix_spawn(&child, program, &actions, &attributes, args, environment);
  sigprocmask(SIG_SETMASK, &mask_found, NULL);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return 125;
  close(report[1]);
  if (piped) {
    close(out[1]);
    static unsigned char bytes[65536];
    unsigned char held = 0;
    int has_held = 0;
    for (ssize_t n; (n = read(out[0], bytes, sizeof bytes)) > 0;) {
      size_t m = convert(bytes, (size_t)n, &held, &has_held);
      if (write(2, converted, m) < 0) break;
    }
    close(out[0]);
  }
  int status;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 125;
  char end_report[128];
  if (read(report[0], end_report, sizeof end_report) <= 0) return 125;
  close(report[0]);

  /* The script, through the directory's descriptor. */
  char script[512], want[512];
  int script_fd = openat(run_fd, "ZUKIRAEX.BAT", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (script_fd < 0 || fstat(script_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    return 125;
  }
  ssize_t n = read(script_fd, script, sizeof script - 1);
  close(script_fd);
  int w = snprintf(want, sizeof want, "%s %s \r\n", command, target);
  int matches = n == w && memcmp(script, want, (size_t)n) == 0;

  /* The run directory and all in it, through its descriptor. */
  static char listing[4096];
  for (ssize_t got; (got = getdents64(run_fd, listing, sizeof listing)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      struct dirent64 *d = (struct dirent64 *)(listing + at);
      at += d->d_reclen;
      if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0) unlinkat(run_fd, d->d_name, 0);
    }
  }
  unlinkat(place_fd, leaf, AT_REMOVEDIR);
  close(run_fd);
  close(place_fd);
  if (!matches) return 125;

  /* The command. */
  char word[256];
  size_t word_size = strcspn(command, " \t");
  if (word_size >= sizeof word) return 125;
  memcpy(word, command, word_size);
  word[word_size] = '\0';
  if (!on_path(word)) return 127;
  char shell_command[600];
  snprintf(shell_command, sizeof shell_command, "%s \"$1\"", command);
  sigset_t mask;
  sigprocmask(SIG_BLOCK, &breaks, &mask);
  if (fair_break) return 125;
  for (int s = 0; s < 4; ++s) sigaction(kBreaks[s], &found[s], NULL);
  sigaction(SIGPIPE, &found_pipe, NULL);
  sigprocmask(SIG_SETMASK, &mask, NULL);
  execl("/bin/sh", "sh", "-c", shell_command, "zukira", name, (char *)NULL);
  return 126;
}
