/*
 * Sorts key strokes into requests and a queue of keys, oldest first. Feed fills both, and the Take
 * methods hand them out and clear them. The pause is part of the sorting: while it is in force, a
 * plain key or CTRL+C only ends it.
 */
#include "console/keyboard.h"

namespace zukira {

using platform::KeyRole;

void KeyboardHandler::Feed(const platform::KeyStroke& stroke) {
  switch (stroke.role) {
    case KeyRole::kStop:
    case KeyRole::kSignal:
      // Ends a pause that is in force, then breaks.
      paused_ = false;
      break_requested_ = true;
      break;
    case KeyRole::kCtrlC:
      if (paused_) {
        paused_ = false;
      } else {
        break_requested_ = true;
      }
      break;
    case KeyRole::kCtrlS:
      paused_ = true;  // during a pause: ignored
      break;
    case KeyRole::kCtrlCopy:
      ++echo_toggles_;
      saw_ctrl_copy_ = true;
      // The program can still read this key, even during a pause, which it does not end. Its typed
      // part is empty, so TakeTypedKeys gives nothing back for it.
      keys_.push_back({stroke.bytes, {}});
      break;
    case KeyRole::kPlain:
      if (paused_) {
        paused_ = false;  // the key that ends a pause is swallowed
      } else {
        keys_.push_back({stroke.bytes, stroke.typed});
      }
      break;
  }
}

bool KeyboardHandler::TakeBreakRequest() {
  bool requested = break_requested_;
  break_requested_ = false;
  return requested;
}

int KeyboardHandler::TakeEchoToggles() {
  int toggles = echo_toggles_;
  echo_toggles_ = 0;
  return toggles;
}

std::optional<std::string> KeyboardHandler::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front().key);
  keys_.pop_front();
  return key;
}

std::string KeyboardHandler::TakeTypedKeys() {
  std::string typed;
  for (const Kept& kept : keys_) typed += kept.typed;
  keys_.clear();
  return typed;
}

}  // namespace zukira
