/*
 * Makes the run directory into which RunEdit, on either host, writes the UTF-8 copy before it
 * starts the editor.
 */
#include "wrapper/edit/edit.h"

#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {

std::optional<RunDirectory> DirectoryForTheCopy(const platform::HostCharset& charset) {
  std::string why;
  std::optional<RunDirectory> dir = RunDirectory::Make(RunDirectory::Purpose::kEdit, &why);
  // The failure is reported here, so RunEdit just returns kEditFailed and adds no message.
  if (!dir) {
    Complain(Format(_("cannot make a private directory for the edited copy: %s"),
                    VisibleHostText(why, charset).c_str()));
  }
  return dir;
}

}  // namespace zukira::wrapper
