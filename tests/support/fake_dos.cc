/*
 * Plays a whole DOS machine in memory, with a file tree, a keyboard script and recorded output.
 * Scripted keys stand in one queue and leave it from the front: output or a wait makes the front
 * event due, and a read, a flush or the closing wait takes it off. File calls resolve the DOS path
 * against the tree and then work on the node found under the resulting host path. Operations that
 * a test can make fail go through one counter that numbers their calls. Output gathers in one
 * string and console-state calls in one log, so a test can check their order.
 */
#include "support/fake_dos.h"

#include <algorithm>

#include "platform/builtin_interpreter.h"

namespace zukira::platform {

// --- FakeTree ----------------------------------------------------------------

std::string FakeTree::Normal(const std::string& path) const {
  // A relative or empty path starts from cwd as it is now, so a later change of cwd changes what
  // the same relative path names.
  std::string absolute = path.empty() || path[0] != '/' ? PosixDrives().Join(cwd, path) : path;
  // Lexical clean-up: empty names, "." and ".." as a host would resolve them.
  std::vector<std::string> names;
  std::size_t i = 0;
  // The bound includes size() so that the last name is handled too; i then becomes size() + 1 and
  // ends the loop. "/work/../a//b" gives the names "a" and "b", hence "/a/b".
  while (i <= absolute.size()) {
    std::size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    std::string name = absolute.substr(i, j - i);
    if (name == "..") {
      // A ".." at the root has nothing to drop and stays at the root.
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& name : names) out += "/" + name;
  return out.empty() ? "/" : out;
}

void FakeTree::AddDirectory(const std::string& path) {
  std::string normal = Normal(path);
  // Adds each leading part in turn: "/work/cfg" adds "/work" at i = 5 and "/work/cfg" at i = 9.
  for (std::size_t i = 1; i <= normal.size(); ++i) {
    if (i == normal.size() || normal[i] == '/') {
      Node dir;
      dir.kind = Kind::kDirectory;
      // try_emplace leaves a node that is already there as it is, so adding a file below a denied
      // directory does not make that directory readable.
      nodes_.try_emplace(normal.substr(0, i), dir);
    }
  }
}

void FakeTree::AddNode(const std::string& path, Node node) {
  std::string normal = Normal(path);
  std::size_t slash = normal.rfind('/');
  // A slash at index 0 means the parent is the root, which needs no node because KindOf answers
  // for it itself.
  if (slash > 0) AddDirectory(normal.substr(0, slash));
  // Replaces a node of the same name whole, with its lock and its read error.
  nodes_[normal] = std::move(node);
}

void FakeTree::AddFile(const std::string& path, std::string content) {
  Node node;
  node.content = std::move(content);
  AddNode(path, std::move(node));
}

// Looks up the one name and does not check its parents; KindOf does that. The pointer points into
// the map and holds until that node is removed.
FakeTree::Node* FakeTree::Find(const std::string& path) {
  auto it = nodes_.find(Normal(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

// Takes out this one node only. Nodes below a removed directory stay in the map, but KindOf calls
// them missing because a parent is gone.
void FakeTree::Remove(const std::string& path) { nodes_.erase(Normal(path)); }

HostTree::Kind FakeTree::KindOf(const std::string& host_path) {
  std::string normal = Normal(host_path);
  if (normal == "/") return Kind::kDirectory;
  // A name below a file is not there, as on the host.
  for (std::size_t i = 1; i < normal.size(); ++i) {
    if (normal[i] != '/') continue;
    Node* parent = Find(normal.substr(0, i));
    if (parent == nullptr || parent->kind != Kind::kDirectory) {
      // A denied directory hides whether the name below it exists, so the answer is kDenied and
      // not kMissing.
      return parent != nullptr && parent->kind == Kind::kDenied ? Kind::kDenied
                                                                : Kind::kMissing;
    }
  }
  Node* node = Find(normal);
  return node == nullptr ? Kind::kMissing : node->kind;
}

// Lists direct children only, in the map's sorted order. For "/work", the node "/work/cfg" gives
// "cfg", while "/work/cfg/a" leaves "cfg/a" and is passed over. The view handed on points into the
// map's key, so the callback must not remove that node.
void FakeTree::ForEachName(const std::string& host_dir,
                           const std::function<void(std::string_view)>& each) {
  std::string prefix = Normal(host_dir);
  if (prefix != "/") prefix += "/";
  for (const auto& [path, node] : nodes_) {
    if (path.size() <= prefix.size() || !path.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(path).substr(prefix.size());
    if (rest.find('/') == std::string_view::npos) each(rest);
  }
}

// --- FakeDos -----------------------------------------------------------------

FakeDos::FakeDos() { tree.AddDirectory(tree.cwd); }

// Built from the current fields at each call, so a test may change the drives or the tree between
// two calls.
PathResolver FakeDos::Resolver() {
  return PathResolver(drive_model, drives, tree, HostCharset::Utf8());
}

namespace {

// A key typed on the fake's keyboard is typed as its CP932 bytes, unless the
// test says otherwise.
KeyStroke Typed(KeyStroke stroke) {
  if (stroke.typed.empty()) stroke.typed = stroke.bytes;
  return stroke;
}

}  // namespace

void FakeDos::TypeAhead(KeyStroke stroke) {
  schedule_.push_back({Trigger::kAtOnce, {}, Typed(std::move(stroke)), true});
}

void FakeDos::TypeAhead(const std::string& keys) {
  // One stroke for each byte, so a double-byte character given here would become two strokes; pass
  // it as one KeyStroke instead.
  for (char c : keys) TypeAhead(KeyStroke{KeyRole::kPlain, std::string(1, c)});
}

void FakeDos::TypeAfterOutput(std::string marker, KeyStroke stroke) {
  schedule_.push_back({Trigger::kAfterOutput, std::move(marker), Typed(std::move(stroke)), false});
}

void FakeDos::TypeDuringWait(KeyStroke stroke) {
  schedule_.push_back({Trigger::kDuringWait, {}, Typed(std::move(stroke)), false});
}

void FakeDos::TypeDuringWait(const std::string& keys) {
  for (char c : keys) TypeDuringWait(KeyStroke{KeyRole::kPlain, std::string(1, c)});
}

void FakeDos::TypeBurstDuringWait(const std::vector<KeyStroke>& burst) {
  for (std::size_t i = 0; i < burst.size(); ++i) {
    // Only the first stroke answers the wait. Each later one becomes due when the one before it is
    // taken, so TakeDue hands out the whole burst in one read.
    schedule_.push_back({i == 0 ? Trigger::kDuringWait : Trigger::kWithPrevious,
                         {}, Typed(burst[i]), false});
  }
}

// Once due, an event stays due, even if the test clears the output afterwards. The marker is
// sought in all output so far, including text shown before the key was scheduled. A kDuringWait
// event never becomes due here; WaitKeyboard does that.
bool FakeDos::Due(Scheduled& event) {
  if (!event.due && event.trigger == Trigger::kAfterOutput &&
      out.find(event.marker) != std::string::npos) {
    event.due = true;
  }
  return event.due;
}

bool FakeDos::Fails(Op op) {
  // Counts even when no fault is set, so call it once for each operation. With a fault at call 2,
  // the first call passes, the second fails and the third passes again.
  int n = ++calls[op];
  return fault && fault->op == op && fault->call == n;
}

bool FakeDos::IsConsole(int handle) {
  if (handle == 0) return stdin_console;
  if (handle == 1) return stdout_console;
  return false;
}

void FakeDos::WriteStdout(std::string_view bytes) {
  // The four console writers share one count, so a fault's call number runs across all of them.
  if (!Fails(Op::kConsoleWrite)) out.append(bytes);
}
void FakeDos::WriteReport(std::string_view bytes) {
  if (!Fails(Op::kConsoleWrite)) out.append(bytes);
}
void FakeDos::ScreenPut(std::string_view character) {
  if (!Fails(Op::kConsoleWrite)) out.append(character);
}
void FakeDos::ScreenLineEnd() {
  if (!Fails(Op::kConsoleWrite)) out.append("\r\n");
}

std::vector<KeyStroke> FakeDos::ReadKeyboard() {
  ++reads_of_keyboard;
  Attention() = always_attention ? 1 : 0;
  std::vector<KeyStroke> strokes;
  // The hang-up of a terminal fault comes ahead of the keys due in the same read.
  if (Fails(Op::kTerminal)) strokes.push_back({KeyRole::kSignal, {}});
  for (KeyStroke& stroke : TakeDue()) strokes.push_back(std::move(stroke));
  return strokes;
}

std::vector<KeyStroke> FakeDos::TakeDue() {
  std::vector<KeyStroke> strokes;
  // Stops at the first event that is not due, even if later ones are, so keys never overtake each
  // other.
  while (!schedule_.empty() && Due(schedule_.front())) {
    strokes.push_back(std::move(schedule_.front().stroke));
    schedule_.pop_front();
    if (!schedule_.empty() && schedule_.front().trigger == Trigger::kWithPrevious) {
      schedule_.front().due = true;
    }
  }
  return strokes;
}

void FakeDos::WaitKeyboard() {
  ++keyboard_waits;
  if (!schedule_.empty()) {
    Scheduled& next = schedule_.front();
    // Waiting takes no key. It only makes sure that one is due, and the next ReadKeyboard fetches
    // it.
    if (Due(next)) return;
    if (next.trigger == Trigger::kDuringWait) {
      next.due = true;
      return;
    }
  }
  // Nothing will ever arrive: the line is hung up.
  stalled = true;
  // Goes in front of events still waiting for output that has not come, so the next read gets the
  // signal first.
  schedule_.push_front({Trigger::kAtOnce, {}, KeyStroke{KeyRole::kSignal, {}}, true});
}

// Drops only what is due now, up to the first event that is not; keys scripted for a later wait
// survive.
void FakeDos::FlushKeyboard() {
  log.push_back("FlushKeyboard");
  while (!schedule_.empty() && Due(schedule_.front())) schedule_.pop_front();
}

ClosingWait FakeDos::FlushAndWaitKey() {
  ++closing_prompts;
  log.push_back("ClosingPrompt");
  FlushKeyboard();
  // After the flush every event left counts as arriving in this wait, whatever its trigger, so a
  // marker need not have been shown.
  while (!schedule_.empty()) {
    Scheduled event = std::move(schedule_.front());
    schedule_.pop_front();
    switch (event.stroke.role) {
      case KeyRole::kPlain:
      case KeyRole::kCtrlCopy:
        // Keys of the same burst, behind the one that ends the wait, are
        // there for the next read.
        if (!schedule_.empty() && schedule_.front().trigger == Trigger::kWithPrevious) {
          schedule_.front().due = true;
        }
        return ClosingWait::kKey;
      case KeyRole::kSignal: return ClosingWait::kSignal;
      default: break;  // STOP, CTRL+C and CTRL+S do not end this wait
    }
  }
  // The script ran out with no key to end the wait, which counts as a stall here too.
  stalled = true;
  return ClosingWait::kEndOfInput;
}

// Only recorded: the keys do not return to the schedule, so no later read sees them.
void FakeDos::GiveBackKeys(std::string_view typed) {
  if (typed.empty()) return;
  log.push_back("GiveBackKeys");
  given_back.append(typed);
}

StdinByte FakeDos::ReadStdin() {
  if (stdin_offset_ >= stdin_bytes.size()) return {StdinByte::Kind::kEnd, 0};
  return {StdinByte::Kind::kByte,
          static_cast<std::uint8_t>(stdin_bytes[stdin_offset_++])};
}

void FakeDos::SetTextScreen(int columns, int lines) {
  log.push_back("SetTextScreen " + std::to_string(columns) + "x" + std::to_string(lines));
}

void FakeDos::ConsoleDeviceWrite(std::string_view sequence) {
  std::string shown(sequence);
  // Spells out a leading escape byte to keep the log readable: "\x1b[2J" is logged as
  // "ConsoleDevice ESC[2J".
  if (!shown.empty() && shown[0] == '\x1b') shown.replace(0, 1, "ESC");
  log.push_back("ConsoleDevice " + shown);
}

void FakeDos::SetCursorShape(int shape) {
  log.push_back("SetCursorShape " + std::to_string(shape));
}

void FakeDos::ShowCursor() { log.push_back("ShowCursor"); }

void FakeDos::SetDosCursor(int row, int column) {
  log.push_back("SetDosCursor " + std::to_string(row) + ";" + std::to_string(column));
}

void FakeDos::SaveFunctionKeys() {
  function_keys_saved = true;
  log.push_back("SaveFunctionKeys");
}

void FakeDos::SetProgramFunctionKeys() { log.push_back("SetProgramFunctionKeys"); }

void FakeDos::RestoreFunctionKeys() {
  function_keys_saved = false;
  log.push_back("RestoreFunctionKeys");
}

void FakeDos::InstallKeyboardHandler() {
  keyboard_handler_installed = true;
  log.push_back("InstallKeyboardHandler");
}

void FakeDos::RemoveKeyboardHandler() {
  keyboard_handler_installed = false;
  log.push_back("RemoveKeyboardHandler");
}

void FakeDos::SetBreakCheckSetting(bool on) {
  break_check = on;
  log.push_back(on ? "BreakCheck on" : "BreakCheck off");
}

DosResult<FileHandle> FakeDos::OpenRead(std::string_view dos_path) {
  auto fail = [](DosError e) { return DosResult<FileHandle>{std::nullopt, e}; };
  // Logged before anything can fail, so refused opens show up in the log as well.
  log.push_back("Open " + std::string(dos_path));
  if (Fails(Op::kOpen)) return fail(DosError::kIoError);
  auto resolved = Resolver().ResolveExisting(dos_path);
  if (!resolved.ok()) return fail(resolved.error);
  FakeTree::Node* node = tree.Find(*resolved.value);
  if (node == nullptr) return fail(DosError::kFileNotFound);
  if (node->locked) return fail(DosError::kSharingViolation);
  // The handle is the index of this entry. Closed entries stay in the list, so a handle number is
  // never used twice.
  files_.push_back({*resolved.value, 0, true});
  ++open_files;
  // The error field is filled even on success, so callers must go by the value.
  return {FileHandle{static_cast<int>(files_.size() - 1)}, DosError::kIoError};
}

DosResult<std::size_t> FakeDos::Read(FileHandle file, std::span<char> buffer) {
  auto& f = files_.at(static_cast<std::size_t>(file.id));
  // Looked up anew at each read: a file removed while open gives an I/O error, and changed content
  // is seen at once.
  FakeTree::Node* node = tree.Find(f.path);
  if (!f.open || node == nullptr || Fails(Op::kRead)) {
    return {std::nullopt, DosError::kIoError};
  }
  if (node->read_error_at && f.offset >= *node->read_error_at) {
    return {std::nullopt, DosError::kIoError};
  }
  // The inner min keeps the subtraction from wrapping when the content has shrunk below the
  // offset. With 10 bytes, offset 8 and a buffer of 4, n is 2; at the end n is 0, which is a
  // success.
  std::size_t n = std::min(buffer.size(), node->content.size() - std::min(f.offset, node->content.size()));
  if (max_read_chunk > 0) n = std::min(n, max_read_chunk);
  // Delivers the bytes before the bad spot first. With read_error_at 5 and a buffer of 8, the
  // first read gives 5 bytes and the next one fails.
  if (node->read_error_at) n = std::min(n, *node->read_error_at - f.offset);
  std::copy_n(node->content.data() + f.offset, n, buffer.data());
  f.offset += n;
  bytes_read[f.path] += n;
  return {n, DosError::kIoError};
}

void FakeDos::Close(FileHandle file) {
  auto& f = files_.at(static_cast<std::size_t>(file.id));
  // A second Close of the same handle changes nothing, which keeps open_files right.
  if (f.open) {
    f.open = false;
    --open_files;
    log.push_back("Close " + f.path);
  }
}

std::optional<DosError> FakeDos::PrinterWrite(std::string_view bytes) {
  if (Fails(Op::kPrinter)) return DosError::kWriteFault;
  // An empty string still counts as a printer; only an unset one times out, and then printer_error
  // is not looked at.
  if (!printer) return DosError::kDeviceTimeout;
  if (printer_error) return printer_error;
  printer->append(bytes);
  return std::nullopt;
}

std::optional<DosError> FakeDos::Execute(std::string_view program,
                                         std::string_view tail_bytes) {
  // Recorded before the outcome is known, so refused programs are listed too.
  executed.emplace_back(std::string(program), std::string(tail_bytes));
  log.push_back("Execute " + std::string(program));
  if (Fails(Op::kExecute)) return DosError::kProgramRefused;
  PathResolver resolver = Resolver();
  if (resolver.NamesBuiltInInterpreter(program)) {
    // Runs inside the test process with this object as its host: its output goes to out without
    // counting as a console write, and its files go into the tree.
    RunBuiltInInterpreter(resolver, *this,
                          CommandFromTail(tail_bytes).value_or(std::string()));
    return std::nullopt;
  }
  // Matches the name exactly, case included. A program listed with an empty optional ran without
  // error; one not listed is refused.
  auto known = programs.find(std::string(program));
  if (known == programs.end()) return DosError::kProgramRefused;
  return known->second;
}

void FakeDos::WriteInterpreterOutput(std::string_view bytes) { out += bytes; }

bool FakeDos::ReplaceWholeFile(const std::string& host_path, std::string_view bytes) {
  if (interpreter_write_fails) return false;
  tree.AddFile(host_path, std::string(bytes));
  return true;
}

std::optional<DosError> FakeDos::RunHostProgram(const std::string&, std::string_view) {
  return DosError::kProgramRefused;  // the fake's programs are found by name
}

void FakeDos::Exit(int code) {
  exit_code = code;
  // Exit must not return, so it unwinds by an exception; the code is stored first so that the
  // record holds it.
  throw ProgramEnded{code};
}

std::optional<std::string> FakeDos::FileContent(const std::string& path) {
  FakeTree::Node* node = tree.Find(path);
  if (node == nullptr || node->kind != HostTree::Kind::kFile) return std::nullopt;
  return node->content;
}

}  // namespace zukira::platform
