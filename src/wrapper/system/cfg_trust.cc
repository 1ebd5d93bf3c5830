/*
 * Turns a CfgRefusal into one translated sentence that names the file or directory, the reason
 * and, where permissions are at fault, a remedy. Path and owner pass through VisibleHostText
 * before they enter a message. A moved or too large file returns early, since no change of owner
 * or mode would help; the other reasons share the remedy chosen in between.
 */
#include "wrapper/system/cfg_trust.h"

#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {

std::string DescribeRefusal(const CfgRefusal& refusal, const platform::HostCharset& charset) {
  using Why = CfgRefusal::Why;
  std::string path = VisibleHostText(refusal.path, charset);
  // Done before the reasons are told apart, so that each message below names the directory without
  // a case of its own.
  if (refusal.directory) path = Format(_("the directory %s of ZUKIRA.CFG"), path.c_str());
  const std::string owner = VisibleHostText(refusal.owner, charset);
  if (refusal.why == Why::kMoved) {
    return Format(_("%s was moved or replaced while zukira looked at who may change it; "
                    "nothing is run"),
                  path.c_str());
  }
  if (refusal.why == Why::kTooLarge) {
    return Format(_("%s holds %lld bytes, more than the %lld (1 MiB) that zukira runs a "
                    "command from: the program would read every byte of it, a hole too, "
                    "before a break could stop it; nothing is run"),
                  path.c_str(), static_cast<long long>(refusal.size),
                  static_cast<long long>(kMaxCfgBytes));
  }
  // The order matters: made-up modes come first, because chmod advice would be useless there even
  // for kWritable. Then kOwner gets no chmod advice, and what remains is kWritable or kAccessList.
  const char* mend =
      refusal.made_up_modes
          ? _("its file system (FAT, SMB) makes owners and modes up, so chmod cannot mend "
              "them: copy ZUKIRA.CFG to a directory of your own")
      : refusal.why == Why::kOwner
          ? (refusal.directory ? _("move ZUKIRA.CFG to a directory of your own")
                               : _("copy it to a directory of your own"))
          : (refusal.directory ? _("chmod go-w the directory (or chmod +t it), or move "
                                   "ZUKIRA.CFG to a directory of your own")
                               : _("chmod go-w it, or move it to a directory of your own"));
  switch (refusal.why) {
    case Why::kOwner:
      return Format(_("%s belongs to %s, not to you or root: nothing is run from a "
                      "configuration that another user can change; %s"),
                    path.c_str(), owner.c_str(), mend);
    case Why::kWritable:
      return Format(_("%s (owner %s, mode %04o) may be written by its group or by others: "
                      "nothing is run from a configuration that another user can change; %s"),
                    path.c_str(), owner.c_str(), refusal.mode, mend);
    // Only kAccessList gets here and takes the return below; the other two have returned above and
    // stand here so that the switch names each reason.
    case Why::kAccessList:
    case Why::kTooLarge:
    case Why::kMoved:
      break;
  }
  return Format(_("%s (owner %s) has an access-list entry that lets another user write it: "
                  "nothing is run from a configuration that another user can change; %s"),
                path.c_str(), owner.c_str(), mend);
}

}  // namespace zukira::wrapper
