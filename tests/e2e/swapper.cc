// The attacker of the directories that the wrapper makes: it watches a
// directory with inotify and, for each entry made there whose name begins
// with a prefix, exchanges that entry for a symbolic link to a target of its
// choice (renameat2 with RENAME_EXCHANGE), at once or after a delay (in
// microseconds; LOW-HIGH: each time another, at random between the two).
// What was made then lives on under another name in the same directory,
// and the name the wrapper made leads to the target.
//
//   zukira_swapper DIR PREFIX TARGET DELAY_US[-DELAY_US]
//
// It runs until it is killed, and writes one line to standard output for
// each entry it saw: "swapped NAME" or "missed NAME: REASON". It writes
// "ready" once it watches.
#include <fcntl.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DIR PREFIX TARGET DELAY_US[-DELAY_US]\n", argv[0]);
    return 2;
  }
  const std::string_view prefix = argv[2];
  const char* target = argv[3];
  const char* dash = std::strchr(argv[4], '-');
  const long low = std::atol(argv[4]);
  const long high = dash != nullptr ? std::atol(dash + 1) : low;
  std::mt19937 random(static_cast<unsigned>(getpid()));
  std::uniform_int_distribution<long> pick(low, high < low ? low : high);
  int dir = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int watch = inotify_init1(IN_CLOEXEC);
  if (dir < 0 || watch < 0 || inotify_add_watch(watch, argv[1], IN_CREATE) < 0) {
    std::perror(argv[1]);
    return 1;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("ready\n");
  unsigned long serial = 0;
  alignas(inotify_event) char buffer[8192];
  while (true) {
    ssize_t got = read(watch, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 1;
    for (ssize_t at = 0; at < got;) {
      auto* event = reinterpret_cast<inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      std::string name = event->name;
      if (!std::string_view(name).starts_with(prefix)) continue;
      // An entry gone already (its run has ended while an earlier one was
      // waited for) is passed over without a wait, so that no backlog
      // builds up behind the runs.
      struct stat st {};
      if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        std::printf("missed %s: gone before the delay\n", name.c_str());
        continue;
      }
      const auto delay = std::chrono::microseconds(pick(random));
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      // The link is made under a name of its own, then the two trade places.
      std::string link = ".swap." + std::to_string(getpid()) + "." + std::to_string(++serial);
      if (symlinkat(target, dir, link.c_str()) != 0 ||
          renameat2(dir, link.c_str(), dir, name.c_str(), RENAME_EXCHANGE) != 0) {
        std::printf("missed %s: %s\n", name.c_str(), std::strerror(errno));
        unlinkat(dir, link.c_str(), 0);
        continue;
      }
      std::printf("swapped %s\n", name.c_str());
    }
  }
}
