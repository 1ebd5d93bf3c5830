// An in-memory machine for unit tests and the fuzz targets, the test double of
// the whole machine (Dos: all four of the platform's interfaces): scripted
// command tail, environment, keys and files; recorded output, console-state
// calls and file accesses. A test of a part that takes one small interface
// may hand it this machine, or a fake of that interface alone.
//
// Keys are scripted as events in order. A key typed ahead is there at once;
// a key typed after some output arrives once that text has been shown; a key
// typed during a wait arrives when the program sleeps for a key. When the
// program would sleep with nothing left to arrive, the fake records a stall
// and hangs up, so that a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_path.h"
#include "platform/posix_drives.h"
#include "platform/program_loader.h"

namespace zukira::platform {

// The fake's file system, keyed by absolute host path.
class FakeTree final : public HostTree {
 public:
  struct Node {
    Kind kind = Kind::kFile;
    std::string content;
    bool locked = false;                       // an exclusive lock is held
    std::optional<std::size_t> read_error_at;  // reads from here on fail
  };

  // Adds a regular file (and its directories).
  void AddFile(const std::string& path, std::string content);
  void AddDirectory(const std::string& path);
  void AddNode(const std::string& path, Node node);
  Node* Find(const std::string& path);
  void Remove(const std::string& path);

  Kind KindOf(const std::string& host_path) override;
  void ForEachName(const std::string& host_dir,
                   const std::function<void(std::string_view)>& each) override;
  std::string CurrentDirectory() override { return cwd; }

  std::string cwd = "/work";

 private:
  std::string Normal(const std::string& path) const;
  std::map<std::string, Node> nodes_;
};

class FakeDos final : public Dos, private ProgramHost {
 public:
  FakeDos();

  // --- Script -----------------------------------------------------------
  std::string tail;
  std::vector<std::string> environment;
  bool stdin_console = true;
  bool stdout_console = true;
  std::string stdin_bytes;  // redirected standard input
  int text_lines = 25;
  std::pair<int, int> cursor{1, 1};
  FakeTree tree;
  PosixDrives drive_model;  // a POSIX-like tree
  DriveMap drives;
  std::size_t max_read_chunk = 0;  // 0: as much as asked for
  // The printer: unset means no printer (device timeout).
  std::optional<std::string> printer;
  std::optional<DosError> printer_error;  // every write fails with it
  // Host programs by DOS name: what Execute answers for them.
  std::map<std::string, std::optional<DosError>> programs;
  // The built-in interpreter cannot create files.
  bool interpreter_write_fails = false;
  // True: the attention flag is raised again after every read, as though a
  // key were always on its way, so that every break check reads. False plays
  // keys that raise no flag when they arrive: only key polls read them.
  bool always_attention = true;

  // Fault injection: the nth call (counting from 1) of one operation fails.
  // An open or a read fails with an I/O error, a console write loses its
  // bytes, the printer reports a write fault, program loading is refused, and
  // the terminal hangs up.
  enum class Op { kOpen, kRead, kConsoleWrite, kPrinter, kExecute, kTerminal };
  struct Fault {
    Op op;
    int call;
  };
  std::optional<Fault> fault;
  std::map<Op, int> calls;  // how often each operation was asked for

  void TypeAhead(KeyStroke stroke);
  void TypeAhead(const std::string& keys);  // plain keys, one byte each
  void TypeAfterOutput(std::string marker, KeyStroke stroke);
  void TypeDuringWait(KeyStroke stroke);
  void TypeDuringWait(const std::string& keys);
  // Strokes that arrive together, in one read, during a wait.
  void TypeBurstDuringWait(const std::vector<KeyStroke>& burst);

  // --- Record -----------------------------------------------------------
  std::string out;               // everything shown or written, in order
  std::vector<std::string> log;  // console-state calls and file accesses
  std::map<std::string, std::size_t> bytes_read;  // by host path
  std::vector<std::pair<std::string, std::string>> executed;  // program, tail
  int open_files = 0;
  int keyboard_waits = 0;
  int closing_prompts = 0;
  bool stalled = false;
  bool keyboard_handler_installed = false;
  bool break_check = true;
  bool function_keys_saved = false;
  int reads_of_keyboard = 0;
  std::optional<int> exit_code;  // set when the program has ended
  std::string given_back;        // the keys given back, as typed
  std::optional<EndReport> end_report;  // what the program told of its end

  // --- DosConsole -------------------------------------------------------
  bool IsConsole(int handle) override;
  void WriteStdout(std::string_view bytes) override;
  void WriteReport(std::string_view bytes) override;
  void ScreenPut(std::string_view character) override;
  void ScreenLineEnd() override;
  std::pair<int, int> CursorPosition() override { return cursor; }
  std::vector<KeyStroke> ReadKeyboard() override;
  void SetAttentionFlag(Flag* flag) override {
    attention_ = flag;
    if (flag != nullptr) *flag = 1;
  }
  Flag& Attention() override {
    return attention_ != nullptr ? *attention_ : *own_attention_;
  }
  void WaitKeyboard() override;
  void FlushKeyboard() override;
  ClosingWait FlushAndWaitKey() override;
  StdinByte ReadStdin() override;
  // The strokes due by the end; not counted among the reads.
  std::vector<KeyStroke> ReadLastKeys() override { return TakeDue(); }
  void GiveBackKeys(std::string_view typed) override;
  std::optional<DosError> PrinterWrite(std::string_view bytes) override;
  // --- Pc98Console ------------------------------------------------------
  Pc98State State() override {
    return {.text_lines = text_lines, .cursor_shape = 1, .break_check = break_check};
  }
  void SetTextScreen(int columns, int lines) override;
  void ConsoleDeviceWrite(std::string_view sequence) override;
  void SetCursorShape(int shape) override;
  void ShowCursor() override;
  void SetDosCursor(int row, int column) override;
  void SaveFunctionKeys() override;
  void SetProgramFunctionKeys() override;
  void RestoreFunctionKeys() override;
  void InstallKeyboardHandler() override;
  void RemoveKeyboardHandler() override;
  void SetBreakCheckSetting(bool on) override;
  // --- DosFiles ---------------------------------------------------------
  DosResult<FileHandle> OpenRead(std::string_view dos_path) override;
  DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) override;
  void Close(FileHandle file) override;
  // --- DosProcess -------------------------------------------------------
  std::string CommandTail() override { return tail; }
  std::vector<std::string> Environment() override { return environment; }
  std::optional<DosError> Execute(std::string_view program,
                                  std::string_view tail) override;
  void ReportEnd(const EndReport& report) override { end_report = report; }
  // Throws ProgramEnded; RunProgram returns its code.
  [[noreturn]] void Exit(int code) override;

  // The content of a file of the tree, if it is there.
  std::optional<std::string> FileContent(const std::string& path);

 private:
  // The built-in interpreter's host side: it writes into the tree.
  void WriteInterpreterOutput(std::string_view bytes) override;
  bool ReplaceWholeFile(const std::string& host_path, std::string_view bytes) override;
  std::optional<DosError> RunHostProgram(const std::string& host_path,
                                         std::string_view command) override;

  enum class Trigger { kAtOnce, kAfterOutput, kDuringWait, kWithPrevious };
  struct Scheduled {
    Trigger trigger;
    std::string marker;
    KeyStroke stroke;
    bool due = false;
  };
  struct OpenFile {
    std::string path;
    std::size_t offset = 0;
    bool open = false;
  };

  bool Due(Scheduled& event);
  // Every stroke due now, in order.
  std::vector<KeyStroke> TakeDue();
  // Counts a call of the operation; true when this call is to fail.
  bool Fails(Op op);
  PathResolver Resolver();

  Flag* attention_ = nullptr;  // the run's, while a run is on the machine
  // The machine's own flag, on the heap so that the fake moves.
  std::unique_ptr<Flag> own_attention_ = std::make_unique<Flag>(1);
  std::deque<Scheduled> schedule_;
  std::size_t stdin_offset_ = 0;
  std::vector<OpenFile> files_;
};

}  // namespace zukira::platform
