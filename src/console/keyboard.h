// The keyboard handler: it looks at every key stroke before the program can
// read it, records break, pause and printer-echo requests, and keeps the
// other keys for PollKey. The break check reads and clears what it records.
// The keys that it keeps and the program never takes are the keyboard
// buffer's rest, which goes back as typed at the end; a key that the handler
// acted on (CTRL+COPY, CTRL+S, a pause's end) is not among them.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/key_stroke.h"

namespace zukira {

class KeyboardHandler {
 public:
  void Feed(const platform::KeyStroke& stroke);

  bool paused() const { return paused_; }
  // Anything for the break check to take.
  bool has_requests() const {
    return paused_ || break_requested_ || echo_toggles_ != 0;
  }
  // A recorded break request, cleared by taking it.
  bool TakeBreakRequest();
  // How many printer-echo toggles were recorded, cleared by taking them.
  int TakeEchoToggles();
  // The next kept key, oldest first.
  std::optional<std::string> TakeKey();
  // Drops every kept key.
  void DropKeys() { keys_.clear(); }
  // The kept keys as they were typed, in order, all taken.
  std::string TakeTypedKeys();
  std::size_t kept_keys() const { return keys_.size(); }
  // Whether CTRL+COPY has been pressed during the run.
  bool saw_ctrl_copy() const { return saw_ctrl_copy_; }

 private:
  bool paused_ = false;
  bool break_requested_ = false;
  int echo_toggles_ = 0;
  bool saw_ctrl_copy_ = false;
  struct Kept {
    std::string key;    // as the program reads it (CP932)
    std::string typed;  // as it goes back; empty for a key acted on
  };
  std::deque<Kept> keys_;
};

}  // namespace zukira
