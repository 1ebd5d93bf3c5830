// Every operation of the machine that can fail, made to fail once at every
// point of a dispatch run: each run still ends on one of the program's own
// paths, with exit status 0, the console restored, the configuration file
// closed, and a launch script only when the interpreter really wrote it.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira::test {
namespace {

using platform::FakeDos;
using platform::KeyRole;
using Op = FakeDos::Op;

const std::string kConfig =
    "' example\r\nREADME,less\r\nMEMO,cat\r\n!OTHER!,file\r\n";

// A dispatch with the printer echo on, so that the printer is written too.
FakeDos Machine() {
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kConfig);
  dos.printer = std::string();
  dos.TypeAhead(platform::KeyStroke{KeyRole::kCtrlCopy, "\x10"});
  dos.TypeDuringWait(std::string("x"));
  return dos;
}

// The ways a run may end, told apart by how its output ends.
bool EndsOnAKnownPath(const std::string& out) {
  const std::string launch = LaunchLine("cat MEMO.TXT ");
  const std::string prompt = ClosingPrompt();
  return out.ends_with(launch) || out.ends_with(prompt);
}

TEST(FaultInjection, EveryFailingOperationEndsTheRunCleanly) {
  FakeDos clean = Machine();
  ASSERT_EQ(RunOn(clean), 0);
  ASSERT_TRUE(clean.FileContent("/work/ZUKIRAEX.BAT").has_value());

  for (Op op : {Op::kOpen, Op::kRead, Op::kConsoleWrite, Op::kPrinter,
                Op::kExecute, Op::kTerminal}) {
    int count = clean.calls[op];
    ASSERT_GT(count, 0) << "operation " << static_cast<int>(op) << " never used";
    for (int call = 1; call <= count; ++call) {
      SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)) +
                   ", call " + std::to_string(call));
      FakeDos dos = Machine();
      dos.fault = FakeDos::Fault{op, call};
      EXPECT_EQ(RunOn(dos), 0);
      EXPECT_FALSE(dos.keyboard_handler_installed);
      EXPECT_FALSE(dos.function_keys_saved);
      EXPECT_TRUE(dos.break_check);
      EXPECT_EQ(dos.open_files, 0);
      EXPECT_FALSE(dos.stalled);
      bool script = dos.FileContent("/work/ZUKIRAEX.BAT").has_value();
      bool interpreter_ran =
          !dos.executed.empty() && !(op == Op::kExecute && call == 1);
      EXPECT_EQ(script, interpreter_ran);
      if (op != Op::kConsoleWrite) {
        EXPECT_TRUE(EndsOnAKnownPath(dos.out)) << Readable(dos.out);
      }
    }
  }
}

TEST(FaultInjection, RefusedInterpreterStopsWithErrorFive) {
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kConfig);
  dos.stdout_console = false;
  dos.fault = FakeDos::Fault{Op::kExecute, 1};
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_NE(dos.out.find(TrapLine(5) + StopReportHead()), std::string::npos)
      << Readable(dos.out);
}

}  // namespace
}  // namespace zukira::test
