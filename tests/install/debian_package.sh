#!/usr/bin/env bash
# cpack -G DEB into a temporary directory; the package's metadata and files,
# lintian's verdict, and the wrapper run from the unpacked tree.
#   debian_package.sh BUILD_DIR SOURCE_DIR CPACK VERSION STRIPPED [CONFIG]
# STRIPPED is "stripped" for a package with stripped binaries (every build
# but a sanitizer build, whose reports need the symbols).
set -euo pipefail
build=$1 source=$2 cpack=$3 version=$4 stripped=$5 config=${6:-}
. "${BASH_SOURCE[0]%/*}/common.sh"

command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
command -v dpkg >/dev/null || skip "dpkg is not installed"
arch=$(dpkg --print-architecture)

keep_install_manifest "$build"
(cd "$build" && quietly "$cpack" -G DEB -B "$work/pkg" ${config:+-C "$config"})
shopt -s nullglob
debs=("$work"/pkg/*.deb)
((${#debs[@]} == 1)) || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
[[ "${deb##*/}" == "zukira_${version}_${arch}.deb" ]] || fail "package file ${deb##*/}"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == zukira ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version)"
[[ "$(field Maintainer)" == "ZUKIRA Developers <zukira@example.org>" ]] ||
  fail "Maintainer: $(field Maintainer)"
[[ "$(field Section)" == utils ]] || fail "Section: $(field Section)"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
description=$(field Description)
[[ "$description" == *$'\n'* && "${description%%$'\n'*}" == ?* ]] ||
  fail "Description needs a summary and a long text: $description"

# Depends: libc6, and libstdc++6 where the C++ runtime is not linked in, each
# with a minimum version, and nothing else.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/[[:space:]]//g; s/(.*)//' | LC_ALL=C sort)
[[ "$names" == libc6 || "$names" == $'libc6\nlibstdc++6' ]] || fail "Depends: $depends"
clause='(libc6|libstdc\+\+6) \(>= [0-9][0-9.]*\)'
[[ "$depends" =~ ^$clause(,\ $clause)?$ ]] || fail "Depends without minimum versions: $depends"

# Files, owners and modes.
listing=$(dpkg-deb -c "$deb")
for entry in \
  "-rwxr-xr-x root/root ./usr/bin/zukira" \
  "-rwxr-xr-x root/root ./usr/libexec/zukira/zukira" \
  "-rw-r--r-- root/root ./usr/share/zukira/ZUKIRA.BAT" \
  "-rw-r--r-- root/root ./usr/share/zukira/ZUKIRA.CFG" \
  "-rw-r--r-- root/root ./usr/share/man/man1/zukira.1.gz" \
  "-rw-r--r-- root/root ./usr/share/bash-completion/completions/zukira" \
  "-rw-r--r-- root/root ./usr/share/applications/zukira.desktop" \
  "-rw-r--r-- root/root ./usr/share/man/ja/man1/zukira.1.gz" \
  "-rw-r--r-- root/root ./usr/share/doc/zukira/changelog.gz" \
  "-rw-r--r-- root/root ./usr/share/doc/zukira/copyright"; do
  read -r mode owner path <<<"$entry"
  grep -qE "^$mode +$owner +[0-9]+ .* $path\$" <<<"$listing" ||
    fail "package lacks $entry:$(echo; echo "$listing")"
done

# Unpacked anywhere, the wrapper finds its program and the example works.
dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
cmp -s "$usr/share/zukira/ZUKIRA.CFG" "$source/examples/ZUKIRA.CFG" ||
  fail "the packaged ZUKIRA.CFG differs from examples/ZUKIRA.CFG"
gzip -dc "$usr/share/man/man1/zukira.1.gz" | cmp -s - "$source/docs/zukira.1" ||
  fail "the packaged manual page does not unpack to docs/zukira.1"
for f in share/bash-completion/completions/zukira share/applications/zukira.desktop; do
  cmp -s "$usr/$f" "$source/$f" || fail "the packaged $f differs from the one in the source"
done
expect_copyright "$usr/share/doc/zukira/copyright"
gzip -dc "$usr/share/man/ja/man1/zukira.1.gz" | cmp -s - "$source/docs/zukira.ja.1" ||
  fail "the packaged Japanese manual page does not unpack to docs/zukira.ja.1"
# The newest entry of the release history is this version, from the maintainer.
top=$(gzip -dc "$usr/share/doc/zukira/changelog.gz" | head -n 1)
[[ "$top" == "zukira ($version) "* ]] || fail "the changelog begins: $top"
gzip -dc "$usr/share/doc/zukira/changelog.gz" |
  grep -m 1 '^ -- ' | grep -qF -- " -- $(field Maintainer)  " ||
  fail "the changelog's newest entry is not signed by $(field Maintainer)"
if [[ "$stripped" == stripped ]]; then
  expect_stripped "$usr/bin/zukira" "$usr/libexec/zukira/zukira"
fi

# What Debian asks of a package: no error and no warning from lintian.
if command -v lintian >/dev/null; then
  suppressed=()
  [[ "$stripped" == stripped ]] || suppressed=(--suppress-tags unstripped-binary-or-object)
  lintian --fail-on error,warning "${suppressed[@]}" "$deb" >"$work/lintian" 2>&1 ||
    fail "lintian:$(echo; grep -v '^running with root privileges' "$work/lintian")"
else
  echo "lintian is not installed: the package was not checked against Debian's rules"
fi
mkdir -p "$work/files"

run_zukira "$work/files" "$usr/share/zukira" "$usr/bin/zukira" --dos-help
expect_status 0
expect_output "[ﾌｧｲﾙ頭判別ﾌﾟﾛｸﾞﾗﾑ  ZUKIRA V0.7 ﾍﾙﾌﾟ]"
expect_output "[END OF HELP]"
[[ ! -e "$work/files/ZUKIRAEX.BAT" ]] || fail "the help screen wrote ZUKIRAEX.BAT"

printf 'packaged memo\n' >"$work/files/Memo.txt"
run_zukira "$work/files" "$usr/share/zukira" "$usr/bin/zukira" Memo.txt
expect_status 0
expect_output "実行します>cat MEMO.TXT "
expect_output "packaged memo"

echo "debian package: ok"
