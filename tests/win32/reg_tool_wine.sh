#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# chromaset-reg.exe on Wine's real registry, side by side with Wine's own reg: what one writes
# the other reads, through the registry and through each other's export files.
#   reg_tool_wine.sh BIN-FOLDER WORK-FOLDER
# Exit 77 (skipped) without Wine.
set -uo pipefail
bin=$(realpath "$1") work=$(realpath -m "$2")
if ! command -v wine >/dev/null; then
    echo "SKIP: Wine is not installed (apt-get install wine)"
    exit 77
fi
export WINEPREFIX=${WINEPREFIX:-$(dirname "$work")/wineprefix} WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
tool() { wine "$bin/chromaset-reg.exe" "$@" 2>&1 | tr -d '\r'; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
key='HKCU\Software\ChromasetRegToolTest'
tool delete "$key" /f >/dev/null

tool add "$key" /v "N$(printf '\xC3\xA4')me" /d "w$(printf '\xC3\xB6')rt" /f >/dev/null
tool add "$key" /v Count /t REG_DWORD /d 31 /f >/dev/null
tool add "$key" /v Parts /t REG_MULTI_SZ /d 'a\0bc' /f >/dev/null
tool add "$key" /v Bytes /t REG_BINARY /d 0102ff /f >/dev/null
tool add "$key\\Sub" /v Path /t REG_EXPAND_SZ /d '%ProgramFiles%\x' /f >/dev/null
tool query "$key" /s >"$work/first.txt"
grep -q "    Count    REG_DWORD    0x1f" "$work/first.txt" || fail "the DWORD reads $(cat "$work/first.txt")"
grep -q "N$(printf '\xC3\xA4')me    REG_SZ    w$(printf '\xC3\xB6')rt" "$work/first.txt" ||
    fail "the non-ASCII value does not read back"
wine reg query "$key" /v Count >/dev/null 2>&1 || fail "Wine's reg does not see the value"

# Our export, imported by Wine's reg.
tool export "$key" "$(winpath "$work/ours.reg")" /y >/dev/null || fail "export failed"
tool delete "$key" /f >/dev/null
wine reg import "$(winpath "$work/ours.reg")" >/dev/null 2>&1 || fail "Wine's reg refused our export"
tool query "$key" /s >"$work/second.txt"
diff "$work/first.txt" "$work/second.txt" >/dev/null || fail "our export came back changed:
$(diff "$work/first.txt" "$work/second.txt")"

# Wine's export, imported by ours.
wine reg export "$key" "$(winpath "$work/wine.reg")" /y >/dev/null 2>&1 || fail "Wine's export failed"
tool delete "$key" /f >/dev/null
tool import "$(winpath "$work/wine.reg")" >/dev/null || fail "Wine's export does not import"
tool query "$key" /s >"$work/third.txt"
diff "$work/first.txt" "$work/third.txt" >/dev/null || fail "Wine's export came back changed:
$(diff "$work/first.txt" "$work/third.txt")"

# A malformed file imports nothing.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s\\New]\r\n"a"="1"\r\n"b"=nonsense\r\n' \
    "${key/HKCU/HKEY_CURRENT_USER}" >"$work/bad.reg"
tool import "$(winpath "$work/bad.reg")" >"$work/bad.out" && fail "a malformed file was imported"
tool query "$key\\New" >/dev/null && fail "a malformed file left a key behind"

tool delete "$key" /f >/dev/null
if [[ $failures -gt 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all registry tool cases passed"
