/* What the fair floor's program and wrapper both do, as plain C: the path
   of ZUKIRA.CFG resolved without regard to case, and the entry that takes a
   name. Each name of the path is looked up as the program looks it up: the
   name upper-cased, as the program holds it, first; otherwise its directory
   is listed and the first entry in byte order that folds alike is taken.
   An entry is compared where the listing holds it, after a length check,
   and an entry holding a byte above 0x7F is passed over: the floor's names
   are ASCII without ~, and no such entry folds alike with one of them. */
#ifndef ZUKIRA_BENCH_FAIR_H
#define ZUKIRA_BENCH_FAIR_H

#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kFairPath = 4096, kFairCfg = 16384 };

static char fair_listing[32768];

static void fair_upper(char *s) {
  for (; *s; ++s) {
    if (*s >= 'a' && *s <= 'z') *s = (char)(*s - 'a' + 'A');
  }
}

/* Whether the entry folds to upper (ASCII, already upper-cased). */
static int fair_folds_to(const char *entry, const char *upper, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char c = entry[i];
    if ((unsigned char)c >= 0x80) return 0;
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    if (c != upper[i]) return 0;
  }
  return 1;
}

/* Joins dir and name into out. */
static int fair_join(char *out, const char *dir, const char *name) {
  int n = snprintf(out, kFairPath, "%s/%s", strcmp(dir, "/") == 0 ? "" : dir, name);
  return n > 0 && n < kFairPath ? 0 : -1;
}

/* Lists dir for the first entry in byte order that folds to upper. */
static int fair_listed(const char *dir, const char *upper, char *found) {
  int fd = open(dir, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t n = strlen(upper);
  int have = 0;
  for (;;) {
    ssize_t got = getdents64(fd, fair_listing, sizeof fair_listing);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      struct dirent64 *d = (struct dirent64 *)(fair_listing + at);
      at += d->d_reclen;
      if (strlen(d->d_name) != n || !fair_folds_to(d->d_name, upper, n)) continue;
      if (!have || strcmp(d->d_name, found) < 0) {
        memcpy(found, d->d_name, n + 1);
        have = 1;
      }
    }
  }
  close(fd);
  return have ? 0 : -1;
}

/* The host path of name (upper-cased) in dir, and what is there. */
static int fair_match(const char *dir, const char *upper, char *out, struct stat *st) {
  if (fair_join(out, dir, upper) != 0) return -1;
  if (stat(out, st) == 0) return 0;
  char found[256];
  if (strlen(upper) >= sizeof found || fair_listed(dir, upper, found) != 0) return -1;
  if (fair_join(out, dir, found) != 0) return -1;
  return stat(out, st);
}

/* The host path of ZUKIRA.CFG in the directory that dos_dir (absolute, as
   ZUKIRA holds it) names, each of its names matched without regard to case;
   dir gets the directory's host path. */
static int fair_resolve(const char *dos_dir, char *dir, char *cfg) {
  char names[kFairPath];
  if (dos_dir[0] != '/' || strlen(dos_dir) >= sizeof names) return -1;
  strcpy(names, dos_dir);
  fair_upper(names);
  strcpy(dir, "/");
  struct stat st;
  for (char *name = strtok(names, "/"); name != NULL; name = strtok(NULL, "/")) {
    char next[kFairPath];
    if (fair_match(dir, name, next, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    strcpy(dir, next);
  }
  if (fair_match(dir, "ZUKIRA.CFG", cfg, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return 0;
}

/* The entry whose head begins the upper-cased name, or !OTHER!, among the
   first 18 of the text: its head and command, in place (NUL-terminated). */
static int fair_entry(char *text, size_t size, const char *upper, char **head, char **command) {
  int entries = 0;
  text[size] = '\0';
  for (char *line = text; line < text + size && entries < 18;) {
    char *end = strstr(line, "\r\n");
    if (end == NULL) end = text + size;
    *end = '\0';
    char *comma = strchr(line, ',');
    int comment = line[0] == '\'' || strncmp(line, "REM ", 4) == 0;
    if (comma != NULL && !comment) {
      ++entries;
      *comma = '\0';
      if (comma == line) return -1;
      if (strncmp(upper, line, (size_t)(comma - line)) == 0 || strcmp(line, "!OTHER!") == 0) {
        *head = line;
        *command = comma + 1;
        return 0;
      }
    }
    line = end + 2;
  }
  return -1;
}

#endif
