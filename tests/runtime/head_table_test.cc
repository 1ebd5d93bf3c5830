// The head table's slots 1 to 19, for the heads and for the commands alike:
// any other slot is error 9, and each slot is its own.
#include "runtime/head_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "errors/basic_error.h"

namespace zukira {
namespace {

// The number of the error that reaching the slot raises; nothing when the
// slot is there.
std::optional<std::int16_t> ErrorAt(std::string& (HeadTable::*of)(std::int16_t),
                                    std::int16_t slot) {
  HeadTable table;
  try {
    (void)(table.*of)(slot);
  } catch (const BasicError& error) {
    return error.number();
  }
  return std::nullopt;
}

TEST(HeadTable, SlotsOneToNineteenAreThereAndNoOther) {
  constexpr std::int16_t kSlots[] = {-32768, -1, 0, 1, 2, 18, 19, 20, 21, 32767};
  for (auto of : {&HeadTable::HeadOf, &HeadTable::CommandOf}) {
    for (std::int16_t slot : kSlots) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      std::optional<std::int16_t> want;
      if (slot < 1 || slot > kHeadTableSlots) want = err::kSubscriptOutOfRange;
      EXPECT_EQ(ErrorAt(of, slot), want);
    }
  }
}

TEST(HeadTable, EachSlotHoldsItsOwnHeadAndCommand) {
  HeadTable table;
  for (std::int16_t slot = 1; slot <= kHeadTableSlots; ++slot) {
    table.HeadOf(slot) = "H" + std::to_string(slot);
    table.CommandOf(slot) = "C" + std::to_string(slot);
  }
  for (std::int16_t slot = 1; slot <= kHeadTableSlots; ++slot) {
    EXPECT_EQ(table.HeadOf(slot), "H" + std::to_string(slot));
    EXPECT_EQ(table.CommandOf(slot), "C" + std::to_string(slot));
  }
  EXPECT_EQ(table.Head[0], "") << "slot 0 is never written";
  EXPECT_EQ(table.Command[0], "");
}

}  // namespace
}  // namespace zukira
