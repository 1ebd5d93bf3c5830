/*
 * Sends the bytes to the process's standard error handle through WriteAll.
 */
#include "wrapper/system/write.h"

#include <windows.h>

#include "wrapper/system/process-win32.h"

namespace zukira::wrapper {

bool WriteToError(std::string_view bytes) {
  return WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes);
}

}  // namespace zukira::wrapper
