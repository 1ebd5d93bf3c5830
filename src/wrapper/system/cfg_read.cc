/*
 * Turns a BasicError from use into a result, so that the caller still gets to close its file.
 */
#include "wrapper/system/cfg_read.h"

#include <utility>

#include "errors/basic_error.h"

namespace zukira::wrapper {

void ReadThrough(const std::function<void(LineReader::Source)>& use,
                 LineReader::Source source, CfgReadEnd& end, int too_long) {
  try {
    use(std::move(source));
  } catch (const BasicError&) {
    // An end that source has recorded, such as kInterrupted, is kept.
    if (end.how == CfgRead::kRead) {
      end.how = CfgRead::kReadFailed;
      end.error = too_long;
    }
  }
}

}  // namespace zukira::wrapper
