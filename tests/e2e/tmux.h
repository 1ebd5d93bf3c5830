// A tmux server of a test's own, its socket in the test's directory: a real
// terminal emulator whose pane the test reads back with capture-pane and
// types into with send-keys.
#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace zukira::e2e {

class Tmux {
 public:
  Tmux(std::string tmux, const TempDir& dir) : tmux_(std::move(tmux)), dir_(dir) {
    conf_ = dir.Write("tmux.conf", "set -g remain-on-exit on\n");
  }
  ~Tmux() { Run({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  Result Run(std::vector<std::string> args) const {
    Options options = OptionsIn(dir_);
    options.program = tmux_;
    options.args = {"-L", "zukira", "-f", conf_};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env["TMUX_TMPDIR"] = dir_.path();
    options.timeout_ms = 5000;
    return RunPiped(options);
  }

  // Starts the command (sh syntax) in a pane of 80 columns and 25 lines,
  // with the variables ("NAME=value") set, in the directory cwd (the test's
  // own when empty).
  void Start(const std::string& command, const std::vector<std::string>& variables,
             const std::string& cwd = "") const {
    std::vector<std::string> args = {"new-session", "-d", "-x", "80", "-y", "25"};
    if (!cwd.empty()) {
      args.push_back("-c");
      args.push_back(cwd);
    }
    for (const std::string& variable : variables) {
      args.push_back("-e");
      args.push_back(variable);
    }
    args.push_back(command);
    Result started = Run(args);
    EXPECT_EQ(started.status, 0) << started.err;
  }

  // The pane's rows as it shows them now.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::istringstream captured(Run({"capture-pane", "-p"}).out);
    for (std::string row; std::getline(captured, row);) rows.push_back(row);
    return rows;
  }
  std::string Pane() const { return Run({"capture-pane", "-p"}).out; }

  // Waits until the pane shows the text; true when it came in time.
  bool WaitFor(std::string_view text, int timeout_ms = 10000) const {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool Dead() const { return Run({"display", "-p", "#{pane_dead}"}).out == "1\n"; }

  // Types keys as tmux names them ("Enter", "x", ":q").
  void Keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    Run(args);
  }

  // Runs the command in a pane of 80 columns and 25 lines, waits for its
  // end (for half a minute at most), and gives the pane's rows.
  std::vector<std::string> Screen(const std::string& command,
                                  const std::vector<std::string>& variables) const {
    Start(command, variables);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Dead() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Rows();
  }

 private:
  std::string tmux_;
  const TempDir& dir_;
  std::string conf_;
};

}  // namespace zukira::e2e
