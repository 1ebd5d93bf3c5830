// What a DOS service answers: a value, or the DOS outcome of its failure.
#pragma once

#include <cstdint>
#include <optional>

namespace zukira::platform {

// What DOS answers when a service fails. The program turns these into its own
// error numbers; the layer never decides what a failure means to the program.
enum class DosError : std::uint8_t {
  kFileNotFound,       // also an empty disk in drive A: by its default mapping
  kPathNotFound,
  kAccessDenied,       // a directory, or the host refuses access
  kSharingViolation,   // another process holds an exclusive lock
  kBadFileName,        // wildcard, control byte, misplaced colon, name too long
  kDevice,             // a device name, or a name that is a device, FIFO or socket
  kInvalidDrive,       // a drive that does not exist, relative to its directory
  kNotReady,           // a mapped drive whose host directory does not exist
  kUnknownMedium,      // a mapped drive whose host path is not a directory
  kIoError,            // any other failure of the device
  kDeviceTimeout,      // the printer does not answer (no printer set)
  kWriteFault,         // the printer reports a write fault
  kOutOfPaper,         // the printer is out of paper (the host disk is full)
  kNotEnoughMemory,    // program loading: no memory for the program (DOS code 8)
  kProgramRefused,     // program loading: any other refusal
};

template <class T>
struct DosResult {
  std::optional<T> value;
  DosError error = DosError::kIoError;  // meaningful only without a value

  bool ok() const { return value.has_value(); }
};

}  // namespace zukira::platform
