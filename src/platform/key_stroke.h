// A key stroke as the keyboard gives it to the program, and who it is for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zukira::platform {

// Who a key stroke is for. The keyboard handler sorts strokes by role; the
// host decides which keys play which role.
enum class KeyRole : std::uint8_t {
  kPlain,        // an ordinary key, kept for the program
  kCtrlC,        // CTRL+C: break, or the end of a pause
  kStop,         // STOP: ends a pause and breaks
  kCtrlS,        // CTRL+S: pause
  kCtrlCopy,     // CTRL+COPY: printer echo toggle, kept as a key too
  kSignal,       // a termination signal or a hang-up: breaks like STOP
};

struct KeyStroke {
  KeyStroke(KeyRole a_role = KeyRole::kPlain, std::string cp932 = {}, std::string as_typed = {})
      : role(a_role), bytes(std::move(cp932)), typed(std::move(as_typed)) {}

  KeyRole role = KeyRole::kPlain;
  std::string bytes;  // the key's CP932 bytes (kPlain and kCtrlCopy)
  // The bytes as they came from the keyboard (the host's charset): what
  // goes back to the keyboard's buffer for a key that the run leaves unread.
  std::string typed;

  bool operator==(const KeyStroke&) const = default;
};

}  // namespace zukira::platform
