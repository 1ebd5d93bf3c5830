/*
 * Translates each DOS outcome into one of the program's error numbers through a single switch. The
 * mapping is not reversible, since several outcomes share a number.
 */
#include "errors/dos_errors.h"

#include "errors/basic_error.h"

namespace zukira {

std::int16_t ErrorNumberFor(platform::DosError error) {
  using platform::DosError;
  switch (error) {
    case DosError::kFileNotFound: return err::kFileNotFound;
    case DosError::kPathNotFound: return err::kPathNotFound;
    // Access denied gives 75 while a sharing violation gives 70, so the two stay distinct.
    case DosError::kAccessDenied: return err::kPathFileAccessError;
    case DosError::kSharingViolation: return err::kPermissionDenied;
    case DosError::kBadFileName: return err::kBadFileName;
    case DosError::kDevice: return err::kDeviceUnavailable;
    case DosError::kInvalidDrive: return err::kDeviceUnavailable;
    case DosError::kNotReady: return err::kDiskNotReady;
    case DosError::kUnknownMedium: return err::kDiskMediaError;
    case DosError::kIoError: return err::kDeviceIoError;
    case DosError::kDeviceTimeout: return err::kDeviceTimeout;
    case DosError::kWriteFault: return err::kDeviceFault;
    case DosError::kOutOfPaper: return err::kOutOfPaper;
    case DosError::kNotEnoughMemory: return err::kOutOfMemory;
    case DosError::kProgramRefused: return err::kIllegalFunctionCall;
  }
  // Reached only by a value that matches no case; it reports as a device I/O error.
  return err::kDeviceIoError;
}

}  // namespace zukira
