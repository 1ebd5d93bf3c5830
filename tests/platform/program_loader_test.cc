// Loading a program: C:\COMMAND.COM is the built-in interpreter, whose ECHO
// reaches the screen or a file and whose other lines get its messages; any
// other program runs on the host only when its file exists and may run, with
// the command from the tail.
#include "platform/program_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_dos.h"
#include "support/texts.h"

namespace zukira::platform {
namespace {

using test::DosTail;

// A host that records what loading asks of it.
class RecordingHost final : public ProgramHost {
 public:
  // Adds to what is there, so output written in several pieces is compared as one text.
  void WriteInterpreterOutput(std::string_view bytes) override { out += bytes; }
  // A refused write leaves the map as it was, so a test sees no file at all; a second write to the
  // same path replaces the first.
  bool ReplaceWholeFile(const std::string& host_path, std::string_view bytes) override {
    if (write_fails) return false;
    files[host_path] = std::string(bytes);
    return true;
  }
  bool MayRun(const std::string&) override { return may_run; }
  std::optional<DosError> RunHostProgram(const std::string& host_path,
                                         std::string_view command) override {
    // The command is copied, because a view is good only as long as the text it points into.
    ran.emplace_back(host_path, std::string(command));
    return answer;
  }

  bool write_fails = false;
  bool may_run = true;
  std::optional<DosError> answer;  // what a host program run gives back
  std::string out;
  std::map<std::string, std::string> files;  // written whole, by host path
  std::vector<std::pair<std::string, std::string>> ran;  // host path, command
};

// The fake's tree with a host program in /bin.
class LoaderTest : public ::testing::Test {
 protected:
  // C: is the host root, so this file is C:\BIN\TOOL to DOS. Its content is never run;
  // RecordingHost only notes the call.
  LoaderTest() { dos_.tree.AddFile("/bin/TOOL", "#!/bin/sh\n"); }

  // Tests give just the text of the tail, and DosTail puts it in the form that LoadAndRun takes.
  // The resolver is made anew for each call from the fake's drives and tree.
  std::optional<DosError> Load(std::string_view program, const std::string& tail_body) {
    PathResolver resolver(dos_.drive_model, dos_.drives, dos_.tree, HostCharset::Utf8());
    return LoadAndRun(resolver, host_, program, DosTail(tail_body));
  }

  FakeDos dos_;
  RecordingHost host_;
};

TEST_F(LoaderTest, TheBuiltInInterpreterEchoesToTheScreenOrAFile) {
  struct Case {
    const char* label;
    const char* program;
    std::string tail;
    bool write_fails;
    std::string out;
    std::map<std::string, std::string> files;
  };
  // A name without a directory lands in /work, and a blank before > stays in the text: "cat
  // MEMO.TXT " and then the line end. A redirection that fails gives its message on the screen in
  // place of the text. An empty command and a tail without /C do nothing and say nothing.
  const Case cases[] = {
      {"echo to a file", "C:\\COMMAND.COM", "/C ECHO cat MEMO.TXT >ZUKIRAEX.BAT", false, "",
       {{"/work/ZUKIRAEX.BAT", "cat MEMO.TXT \r\n"}}},
      {"from the current drive's root, in lower case", "\\command.com", "/C ECHO x>F", false,
       "", {{"/work/F", "x\r\n"}}},
      {"echo to the screen", "C:\\COMMAND.COM", "/C ECHO hello", false, "hello\r\n", {}},
      {"a file that cannot be written", "C:\\COMMAND.COM", "/C ECHO x>F", true,
       "File creation error\r\n", {}},
      {"a redirection to no name", "C:\\COMMAND.COM", "/C ECHO x>", false,
       "File creation error\r\n", {}},
      {"another command", "C:\\COMMAND.COM", "/C DIR", false, "Bad command or file name\r\n",
       {}},
      {"an empty command", "C:\\COMMAND.COM", "/C ", false, "", {}},
      {"a tail without /C", "C:\\COMMAND.COM", "ECHO x>F", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new host for each row, so output and files of the row before are not counted again; the
    // row's settings must come after it.
    host_ = RecordingHost();
    host_.write_fails = c.write_fails;
    // No row gives an error, not even those with a message: the interpreter was loaded and ran,
    // and what went wrong inside it shows only on the screen.
    EXPECT_EQ(Load(c.program, c.tail), std::nullopt);
    EXPECT_EQ(host_.out, c.out);
    EXPECT_EQ(host_.files, c.files);
    EXPECT_TRUE(host_.ran.empty()) << "a host program ran";
  }
}

TEST_F(LoaderTest, AHostProgramRunsOnlyWhenItsFileIsThereAndMayRun) {
  using Ran = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* label;
    const char* program;
    bool may_run;
    std::optional<DosError> answer;
    std::optional<DosError> want;
    Ran ran;
  };
  // The host gets the path as the tree spells it, /bin/TOOL, however the DOS name was written, and
  // the command without its "/C ". A file that may not run, a missing file, a directory and an
  // empty name all give the same refusal, and nothing is run.
  const Case cases[] = {
      {"found", "C:\\BIN\\TOOL", true, std::nullopt, std::nullopt, {{"/bin/TOOL", "ECHO x>F"}}},
      {"its own outcome comes back", "\\bin\\tool", true, DosError::kNotEnoughMemory,
       DosError::kNotEnoughMemory, {{"/bin/TOOL", "ECHO x>F"}}},
      {"not allowed to run", "C:\\BIN\\TOOL", false, std::nullopt, DosError::kProgramRefused,
       {}},
      {"no such file", "C:\\BIN\\NOPE.EXE", true, std::nullopt, DosError::kProgramRefused, {}},
      {"a directory", "C:\\BIN", true, std::nullopt, DosError::kProgramRefused, {}},
      {"no name at all", "", true, std::nullopt, DosError::kProgramRefused, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host_ = RecordingHost();
    host_.may_run = c.may_run;
    host_.answer = c.answer;
    // The built-in interpreter would write the file F for this tail, so the empty output and file
    // list below show that it does not step in, even for a refused program.
    EXPECT_EQ(Load(c.program, "/C ECHO x>F"), c.want);
    EXPECT_EQ(host_.ran, c.ran);
    EXPECT_EQ(host_.out, "") << "the built-in interpreter ran";
    EXPECT_TRUE(host_.files.empty());
  }
}

}  // namespace
}  // namespace zukira::platform
