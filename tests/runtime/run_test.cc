// The run's open files: numbers 1 to 15, the lowest free one given first,
// and every file closed on the machine at the end.
#include "runtime/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "support/fake_dos.h"

namespace zukira {
namespace {

using platform::FakeDos;
using platform::FileHandle;

TEST(OpenFiles, NumbersOneToFifteenTheLowestFreeFirst) {
  OpenFiles files;
  for (std::int16_t n = 1; n <= OpenFiles::kMaxFiles; ++n) {
    ASSERT_EQ(files.FreeNumber(), n);
    // Handles are ten times the number, so a lookup that gave back the number itself would fail
    // the checks below.
    files.Attach(n, FileHandle{n * 10});
  }
  EXPECT_EQ(files.FreeNumber(), 0) << "all fifteen are taken";
  // The values just outside the range 1 to 15, and a negative one, have no handle and are answered
  // with nullopt, not with an error.
  for (std::int16_t n : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{16}}) {
    EXPECT_EQ(files.HandleOf(n), std::nullopt) << n;
  }
  EXPECT_EQ(files.HandleOf(1), FileHandle{10});
  EXPECT_EQ(files.HandleOf(15), FileHandle{150});
}

TEST(OpenFiles, CloseAllClosesEachFileOnTheMachineAndFreesItsNumber) {
  FakeDos dos;
  dos.tree.AddFile("/work/A.TXT", "a");
  dos.tree.AddFile("/work/B.TXT", "b");
  OpenFiles files;
  for (const char* name : {"A.TXT", "B.TXT"}) {
    auto opened = dos.OpenRead(name);
    ASSERT_TRUE(opened.ok()) << name;
    // The first file gets number 1 and the second number 2, which the checks after CloseAll rely
    // on.
    files.Attach(files.FreeNumber(), *opened.value);
  }
  ASSERT_EQ(dos.open_files, 2);
  files.CloseAll(dos);
  EXPECT_EQ(dos.open_files, 0);
  EXPECT_EQ(files.HandleOf(1), std::nullopt);
  EXPECT_EQ(files.HandleOf(2), std::nullopt);
  EXPECT_EQ(files.FreeNumber(), 1);
  files.CloseAll(dos);  // nothing is closed twice
  // The fake logs a close only for a file still open, so open_files and these counts together show
  // one real close for each file.
  EXPECT_EQ(std::count(dos.log.begin(), dos.log.end(), "Close /work/A.TXT"), 1);
  EXPECT_EQ(std::count(dos.log.begin(), dos.log.end(), "Close /work/B.TXT"), 1);
}

}  // namespace
}  // namespace zukira
