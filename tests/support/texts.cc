/*
 * Builds the console bytes that tests expect. Japanese literals go through Cp to become CP932,
 * Lines adds the line ends, and the longer reports are joined from the shorter ones, so a changed
 * text is edited in one place. Pure ASCII literals skip Cp because their bytes are the same in
 * both encodings. Text passed in by a test is joined as it stands and must already be CP932.
 */
#include "support/texts.h"

#include "platform/charset.h"

namespace zukira::test {

// The expected texts are converted here, at run time by the host's
// converter, apart from the build's conversion of the program's own.
std::string Cp(std::u8string_view utf8) {
  std::string_view bytes(reinterpret_cast<const char*>(utf8.data()), utf8.size());
  // When the conversion gives no value, the UTF-8 bytes are returned unchanged, so a test sees a
  // mismatch instead of an exception.
  return platform::Utf8ToCp932(bytes).value_or(std::string(bytes));
}

std::string Utf8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string DosTail(const std::string& body) {
  // The length byte counts the body without the CR: "AB" becomes 02 41 42 0D. One byte holds the
  // count, so a body may have at most 255 bytes.
  return std::string(1, static_cast<char>(body.size())) + body + "\r";
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  // An empty text gives a bare CR LF, which is how the reports below make their empty lines: {"a",
  // ""} becomes "a", CR LF, CR LF.
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string Readable(std::string_view cp932) {
  return platform::HostCharset::Utf8().FromCp932(cp932);
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned here: as a negative char, 0x81 would shift to a negative index.
  // Unsigned, it picks digits 8 and 1.
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

// --- The main sequence ---------------------------------------------------------

std::string BannerLine() {
  return Cp(u8"[[ ﾌｧｲﾙ頭判別ﾌﾟﾛｸﾞﾗﾑ  ZUKIRA Ver.0.7  "
            u8"(C) ZUKIRA Developers 2026/12/20 ]]\r\n");
}

std::string RefusalHitAnyLine() { return Lines({" H I T  A N Y"}); }

std::string StartRefusalLine() {
  return Lines({Cp(u8"！必ず ZUKIRA.BAT から起動してください！")});
}

std::string StartRefusal() { return StartRefusalLine() + RefusalHitAnyLine(); }

std::string MissingNameRefusal() {
  return Lines({Cp(u8"！ファイル名が指定されていません！"),
                Cp(u8"！必ず ファイル名を指定してください！"),
                Cp(u8"  <使用法>  ZUKIRA [ﾌｧｲﾙ名]")}) +
         RefusalHitAnyLine();
}

std::string HelpScreen() {
  return Lines({Cp(u8"[ﾌｧｲﾙ頭判別ﾌﾟﾛｸﾞﾗﾑ  ZUKIRA V0.7 ﾍﾙﾌﾟ]"),
                Cp(u8"  <使用法>"),
                Cp(u8"    ZUKIRA [ﾌｧｲﾙ名]"),
                "",
                Cp(u8"  <CFGﾌｧｲﾙ指定>"),
                Cp(u8"    ファイル頭の指定は、CFGファイルで行ないます"),
                Cp(u8"    指定方法は、ZUKIRA.CFG 内に説明がありますので、ごらんください"),
                "",
                Cp(u8"  <CFGﾌｧｲﾙ位置>"),
                Cp(u8"    CFG ﾌｧｲﾙ は、 A:\\  または 環境変数で指定(SET ZUKIRA=xxxx)"),
                Cp(u8"    したディレクトリに置いてください"),
                "",
                "[END OF HELP]",
                "++ HIT ANY ++"});
}

// --- The configuration ---------------------------------------------------------

std::string DirectoryGivenLine() {
  return Lines({Cp(u8"  [環境変数 ZUKIRAにより、CFGﾃﾞｨﾚｸﾄﾘ が指定されました]")});
}

std::string DirectoryReport(const std::string& shown) {
  // Only the label is converted; shown is already CP932, and a second conversion would misread its
  // bytes.
  return DirectoryGivenLine() + Lines({Cp(u8"  [CFGﾃﾞｨﾚｸﾄﾘ : ") + shown + "]"});
}

std::string DefaultDirectoryReport() {
  return Lines({Cp(u8"  [環境変数 ZUKIRA が指定されていません"),
                Cp(u8"   CFGﾃﾞｨﾚｸﾄﾘは、初期値(A:\\)になります]")});
}

std::string TableHeading() { return Lines({Cp(u8"[ﾌｧｲﾙ頭,実行ｺﾏﾝﾄﾞ]")}); }

std::string NotFoundLine() { return Lines({Cp(u8" CFG ﾌｧｲﾙ がみつかりませんでした")}); }

std::string NotFoundReport() {
  return NotFoundLine() +
         Lines({Cp(u8"  CFG ﾌｧｲﾙ(ZUKIRA.CFG)を "),
                Cp(u8"  A:\\  または 環境変数で指定(SET ZUKIRA=xxxx)した"),
                Cp(u8"  ディレクトリに置いてください"),
                "",
                Cp(u8"  [このソフトは CFGﾌｧｲﾙがないと意味がないため"),
                Cp(u8"   処理を中断します]"),
                "",
                " HIT ANY"});
}

std::string EmptyTableReport() {
  return Lines({"",
                Cp(u8"！CFGファイル指定異常！"),
                Cp(u8"　CFGファイルで、正しいファイル頭指定が １つもされていないようです。"),
                Cp(u8"　確認をお願いします。"),
                "",
                " HIT ANY"});
}

std::string CapacityNotice() {
  return Lines({Cp(u8"実行文指定が最大値(19)を超えました"),
                Cp(u8"19を超えた分は無視されます")});
}

// --- The dispatch --------------------------------------------------------------

std::string JudgingLine() { return Lines({Cp(u8">ファイル頭を判定します<")}); }

std::string FoundLine(const std::string& head) {
  return Lines({Cp(u8"[発見/") + head + "]"});
}

std::string CatchAllLine() { return Lines({Cp(u8"[その他/!OTHER!]")}); }

std::string NoSlotReport() {
  return Lines({Cp(u8"ファイル名が条件にひっかかりませんでした"),
                Cp(u8"その他指定(!OTHER!)もないため、処理を中止します")});
}

std::string LaunchPrefix() { return Cp(u8"実行します>"); }

std::string LaunchLine(const std::string& launch) {
  return Lines({LaunchPrefix() + launch});
}

std::string CatchAllChosen(const std::string& shown) {
  // The order is that of the screen. The empty text after the entry gives the blank line before
  // the matching, which JudgingLine leaves out.
  return BannerLine() + DirectoryReport(shown) + TableHeading() +
         Lines({" !OTHER!,cat", ""}) + JudgingLine() + CatchAllLine();
}

// --- The ends ------------------------------------------------------------------

std::string TrapText() { return Cp(u8"エラーです。ごめんなさい NO."); }

std::string TrapLine(int number) {
  // The text fills 28 columns, with each full-width character taking two, and 14 blanks bring it
  // to 42. The next blank, at column 43, stands in the number's sign place, so 5 is printed as " 5
  // ".
  return TrapText() + std::string(14, ' ') + " " + std::to_string(number) + " \r\n";
}

// TrapLine has already ended its own line, so these two leading line ends show as two empty lines
// above STOP.
std::string StopReportHead() { return "\r\n\r\nSTOP\r\n"; }

std::string ClosingPrompt() {
  return "\r\n" + Cp(u8"何かキーを押してください") + "\r\n";
}

}  // namespace zukira::test
