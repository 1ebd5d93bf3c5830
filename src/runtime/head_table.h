// HeadTable: the (head, command) entries of the configuration file.
//
// The head table holds 19 slots numbered from 1; at most 18 are filled and the
// last stays empty, so that a walk that stops at the first empty Head always
// ends inside the table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zukira {

inline constexpr std::int16_t kHeadTableSlots = 19;
inline constexpr std::int16_t kMaxEntries = 18;

struct HeadTable {
  // Element 0 is not a slot; slots are 1 to 19.
  std::array<std::string, kHeadTableSlots + 1> Head;
  std::array<std::string, kHeadTableSlots + 1> Command;

  // Raises error 9 for a slot number outside 1 to 19.
  std::string& HeadOf(std::int16_t slot);
  std::string& CommandOf(std::int16_t slot);
};

}  // namespace zukira
