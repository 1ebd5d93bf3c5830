#include "flow/help.h"

#include <array>

#include "console/sjis.h"
#include "runtime/print.h"

namespace zukira {
namespace {

const std::array<std::string, 14> kHelpScreen = {
    Sjis(u8"[ﾌｧｲﾙ頭判別ﾌﾟﾛｸﾞﾗﾑ  ZUKIRA V0.7 ﾍﾙﾌﾟ]"),
    Sjis(u8"  <使用法>"),
    Sjis(u8"    ZUKIRA [ﾌｧｲﾙ名]"),
    "",
    Sjis(u8"  <CFGﾌｧｲﾙ指定>"),
    Sjis(u8"    ファイル頭の指定は、CFGファイルで行ないます"),
    Sjis(u8"    指定方法は、ZUKIRA.CFG 内に説明がありますので、ごらんください"),
    "",
    Sjis(u8"  <CFGﾌｧｲﾙ位置>"),
    Sjis(u8"    CFG ﾌｧｲﾙ は、 A:\\  または 環境変数で指定(SET ZUKIRA=xxxx)"),
    Sjis(u8"    したディレクトリに置いてください"),
    "",
    "[END OF HELP]",
    "++ HIT ANY ++",
};

}  // namespace

void ShowHelp(Run& run) {
  for (const std::string& line : kHelpScreen) PrintLine(run, line);
  WaitKey(run);
}

}  // namespace zukira
