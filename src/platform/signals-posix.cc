#include "platform/signals-posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace zukira::platform::posix_signals {

volatile sig_atomic_t g_requested = 0;

namespace {
Dos::Flag g_own_attention{1};
std::atomic<Dos::Flag*> g_attention{&g_own_attention};
int g_wake[2] = {-1, -1};
bool g_installed = false;

bool g_watching = false;
int g_saved_owner = 0;

constexpr int kBreakSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

extern "C" void OnBreakSignal(int) {
  int saved = errno;
  g_requested = 1;
  *g_attention = 1;
  if (g_wake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_wake[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns at once
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void Install() {
  if (g_installed) return;
  g_installed = true;
  for (int s : kBreakSignals) SetHandler(s, OnBreakSignal);
  SetHandler(SIGPIPE, SIG_IGN);
}

void OpenWakePipe() {
  if (g_wake[0] >= 0) return;
  int wake[2];
#if defined(__linux__)
  // One call where the system has it: the pipe is made on every start.
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return;
#else
  if (pipe(wake) != 0) return;
  for (int fd : wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
#endif
  // The handler may run at any moment: it sees the pipe whole or not at all.
  g_wake[1] = wake[1];
  g_wake[0] = wake[0];
}

bool Take() {
  if (!g_requested) return false;
  g_requested = 0;
  char drain[64];
  while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
  }
  return true;
}

int WakeFd() {
  OpenWakePipe();
  return g_wake[0];
}

void IgnoreTerminalSignals() {
  SetHandler(SIGINT, SIG_IGN);
  SetHandler(SIGQUIT, SIG_IGN);
}

void HandleTerminalSignals() {
  SetHandler(SIGINT, OnBreakSignal);
  SetHandler(SIGQUIT, OnBreakSignal);
}

void ResetForChild() {
  for (int s : kBreakSignals) SetHandler(s, SIG_DFL);
  SetHandler(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void SetAttentionFlag(Dos::Flag* flag) {
  if (flag == nullptr) flag = &g_own_attention;
  *flag = 1;
  g_attention = flag;
}

Dos::Flag& Attention() { return *g_attention; }

namespace {

extern "C" void OnTerminalInput(int) { *g_attention = 1; }

}  // namespace

void WatchTerminal(int fd) {
  if (g_watching) return;
  struct sigaction action {};
  action.sa_handler = OnTerminalInput;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a key does not cut a read or a write short
  if (sigaction(SIGIO, &action, nullptr) != 0) return;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  g_saved_owner = fcntl(fd, F_GETOWN);
  if (fcntl(fd, F_SETOWN, getpid()) != 0 ||
      fcntl(fd, F_SETFL, flags | O_ASYNC) != 0) {
    fcntl(fd, F_SETOWN, g_saved_owner);
    return;
  }
  g_watching = true;
  // Keys typed before the watch began raised nothing.
  *g_attention = 1;
}

void UnwatchTerminal(int fd) {
  if (!g_watching) return;
  g_watching = false;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_ASYNC);
  fcntl(fd, F_SETOWN, g_saved_owner);
}

}  // namespace zukira::platform::posix_signals
