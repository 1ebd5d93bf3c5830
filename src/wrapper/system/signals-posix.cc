/*
 * Keeps a run's break signals in two globals that the handler shares with the rest: the first
 * signal received and the child to pass signals on to. Install saves what it found before changing
 * it, and RestoreAsFound and DefaultAsFound work from that record. ForwardTo switches the passing
 * on and off in between.
 */
#include "wrapper/system/signals-posix.h"

#include <cerrno>

namespace zukira::wrapper::signals {
namespace {

constexpr int kPassedOn[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

volatile sig_atomic_t g_received = 0;
volatile sig_atomic_t g_child = 0;

extern "C" void OnSignal(int number) {
  int saved = errno;
  // Only the first signal is kept: SIGINT and then SIGTERM leaves SIGINT, though both go to the
  // child.
  if (g_received == 0) g_received = number;
  // With 0, kill would signal the wrapper's whole process group.
  if (g_child > 0) kill(static_cast<pid_t>(g_child), number);
  errno = saved;
}

}  // namespace

Found Install() {
  Found found{};
  sigprocmask(SIG_SETMASK, nullptr, &found.mask);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for the lock ends at once
  for (int i = 0; i < 4; ++i) {
    sigaction(kPassedOn[i], nullptr, &found.passed_on[i]);
    // Already saved above, so restoring it later changes nothing.
    if (found.passed_on[i].sa_handler == SIG_IGN) continue;
    sigaction(kPassedOn[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &found.pipe);
  return found;
}

void ForwardTo(pid_t child) { g_child = static_cast<sig_atomic_t>(child); }

sigset_t Breaks() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : kPassedOn) sigaddset(&set, number);
  return set;
}

int Received() { return g_received; }

void RestoreAsFound(const Found& found) {
  for (int i = 0; i < 4; ++i) sigaction(kPassedOn[i], &found.passed_on[i], nullptr);
  sigaction(SIGPIPE, &found.pipe, nullptr);
  sigprocmask(SIG_SETMASK, &found.mask, nullptr);
}

sigset_t DefaultAsFound(const Found& found) {
  sigset_t set;
  sigemptyset(&set);
  for (int i = 0; i < 4; ++i) {
    if (found.passed_on[i].sa_handler != SIG_IGN) sigaddset(&set, kPassedOn[i]);
  }
  if (found.pipe.sa_handler != SIG_IGN) sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace zukira::wrapper::signals
