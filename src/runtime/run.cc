/*
 * Lends the machine the run's attention flag for as long as the Run lives, and keeps open files'
 * handles in a table indexed by file number.
 */
#include "runtime/run.h"

#include "platform/dos.h"

namespace zukira {

Run::Run(platform::Dos& machine)
    : dos_files(machine), dos_console(machine), dos_process(machine), con(machine) {
  dos_console.SetAttentionFlag(&attention);
}

// Withdraws the flag's address before the flag itself is gone.
Run::~Run() { dos_console.SetAttentionFlag(nullptr); }

std::int16_t OpenFiles::FreeNumber() const {
  // Starts at 1: element 0 is no file number, so 0 can mean none free.
  for (std::int16_t n = 1; n <= kMaxFiles; ++n) {
    if (!handles_[static_cast<std::size_t>(n)]) return n;
  }
  return 0;
}

void OpenFiles::Attach(std::int16_t number, platform::FileHandle handle) {
  handles_[static_cast<std::size_t>(number)] = handle;
}

std::optional<platform::FileHandle> OpenFiles::HandleOf(
    std::int16_t number) const {
  if (number < 1 || number > kMaxFiles) return std::nullopt;
  return handles_[static_cast<std::size_t>(number)];
}

void OpenFiles::CloseAll(platform::DosFiles& dos) {
  for (auto& handle : handles_) {
    if (handle) dos.Close(*handle);
    handle.reset();
  }
}

}  // namespace zukira
