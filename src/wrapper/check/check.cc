/*
 * Ties the reader to the checker: ReadConfiguration hands its line source to a callback that
 * stores what FindProblems returns, and a refusal left by the reading is added in words to
 * about_file.
 */
#include "wrapper/check/check.h"

#include <utility>

#include "wrapper/system/cfg_trust.h"

namespace zukira::wrapper {

CheckedFile CheckFile(const std::string& host_path, bool (*interrupted)(), const CheckHost& host,
                      bool named, const platform::HostCharset& charset) {
  CheckedFile checked;
  checked.end = ReadConfiguration(
      host_path, interrupted,
      [&](LineReader::Source source) { checked.findings = FindProblems(std::move(source), host); },
      named, Refused::kReadAnyway);
  if (checked.end.refusal) {
    checked.about_file.push_back(DescribeRefusal(*checked.end.refusal, charset));
  }
  return checked;
}

}  // namespace zukira::wrapper
