/*
 * Gives checked access to the two parallel arrays: the slot number is tested first, then used
 * directly as the index, with no shift to 0.
 */
#include "runtime/head_table.h"

#include "errors/basic_error.h"

namespace zukira {
namespace {

void CheckSlot(std::int16_t slot) {
  if (slot < 1 || slot > kHeadTableSlots) Raise(err::kSubscriptOutOfRange);
}

}  // namespace

std::string& HeadTable::HeadOf(std::int16_t slot) {
  CheckSlot(slot);
  return Head[static_cast<std::size_t>(slot)];
}

std::string& HeadTable::CommandOf(std::int16_t slot) {
  CheckSlot(slot);
  return Command[static_cast<std::size_t>(slot)];
}

}  // namespace zukira
