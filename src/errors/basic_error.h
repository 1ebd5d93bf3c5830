// Numbered errors. A failing step raises one and is abandoned; the error trap
// alone decides what happens next (resume after error 53, stop otherwise).
#pragma once

#include <cstdint>

namespace zukira {

// The error numbers that steps of this program raise.
namespace err {
inline constexpr std::int16_t kIllegalFunctionCall = 5;
inline constexpr std::int16_t kOutOfMemory = 7;
inline constexpr std::int16_t kSubscriptOutOfRange = 9;
inline constexpr std::int16_t kOutOfStringSpace = 14;
inline constexpr std::int16_t kDeviceTimeout = 24;
inline constexpr std::int16_t kDeviceFault = 25;
inline constexpr std::int16_t kOutOfPaper = 27;
inline constexpr std::int16_t kFileNotFound = 53;
inline constexpr std::int16_t kDeviceIoError = 57;
inline constexpr std::int16_t kBadFileName = 64;
inline constexpr std::int16_t kDeviceUnavailable = 68;
inline constexpr std::int16_t kPermissionDenied = 70;
inline constexpr std::int16_t kDiskNotReady = 71;
inline constexpr std::int16_t kDiskMediaError = 72;
inline constexpr std::int16_t kPathFileAccessError = 75;
inline constexpr std::int16_t kPathNotFound = 76;
}  // namespace err

class BasicError {
 public:
  explicit BasicError(std::int16_t number) : number_(number) {}
  std::int16_t number() const { return number_; }

 private:
  std::int16_t number_;
};

[[noreturn]] inline void Raise(std::int16_t number) { throw BasicError(number); }

}  // namespace zukira
