#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the manual pages, the help texts, --version and the bash completion against each
# other and against the README:
#   doc/check-docs.sh MAN-FOLDER BIN-FOLDER
# MAN-FOLDER holds the built chromaset.1 and chromaset-reg.1, BIN-FOLDER the programs.
set -uo pipefail
man_dir=$1
bin=$2
here=$(cd "$(dirname "$0")" && pwd)
readme=$here/../README.md
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The pages render without a warning from groff, and the whatis parser finds their NAME.
for page in chromaset chromaset-reg; do
    file=$man_dir/$page.1
    [[ -f $file ]] || { fail "$file was not built"; continue; }
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page.1 renders with warnings: $warnings"
    lexgrog "$file" | grep -q "\"$page - " || fail "lexgrog finds no NAME line in $page.1"
done
rendered() { MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$man_dir/$1.1" 2>/dev/null | col -b; }

# Every environment variable the README's table of variables names is in --help and in
# chromaset(1).
mapfile -t variables < <(awk '/^\| variable \| meaning \|/ { table = 1; next } table && !/^\|/ { exit }
    table' "$readme" | grep -oE '^\| `[A-Z_]+|`(LC_ALL|LC_NUMERIC|LANG)`' | tr -d '|` ' | sort -u)
[[ ${#variables[@]} -ge 10 ]] || fail "the README's table names only ${#variables[@]} variables"
help=$("$bin/chromaset" --help)
page=$(rendered chromaset)
for variable in "${variables[@]}"; do
    grep -qw -- "$variable" <<<"$help" || fail "chromaset --help does not name $variable"
    grep -qw -- "$variable" <<<"$page" || fail "chromaset(1) does not name $variable"
done
for section in OPTIONS ENVIRONMENT "EXIT STATUS" "RESULT VALUE" REPORT FILES EXAMPLES; do
    grep -qx "$section" <<<"$page" || fail "chromaset(1) has no section $section"
done
for option in $(grep -oE '(^| )--?[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "chromaset(1) does not describe $option"
done

# Every switch chromaset-reg --help names is in chromaset-reg(1).
reg_help=$("$bin/chromaset-reg" --help)
reg_page=$(rendered chromaset-reg)
for switch in $(grep -oE '(^|[ [(|])/[a-z][a-z0-9]*(:[0-9]+)?' <<<"$reg_help" | tr -d ' [(|' | sort -u); do
    grep -q -- "$switch" <<<"$reg_page" || fail "chromaset-reg(1) does not describe $switch"
done
for section in OPERATIONS OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES; do
    grep -qx "$section" <<<"$reg_page" || fail "chromaset-reg(1) has no section $section"
done

# --version on every program, the same version.
versions=()
for program in chromaset chromaset-reg chromaset-sample-data; do
    out=$("$bin/$program" --version 2>&1) || fail "$program --version exits $?"
    [[ $out =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version prints '$out'"
    versions+=("${out##* }")
done
[[ $(printf '%s\n' "${versions[@]}" | sort -u | wc -l) -eq 1 ]] ||
    fail "the programs give different versions: ${versions[*]}"

# The completion offers what the manual pages describe.
complete_words() {
    local script=$1 function=$2
    shift 2
    (
        # shellcheck disable=SC1090
        source "$script"
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        "$function" 2>/dev/null
        printf '%s\n' "${COMPREPLY[@]}"
    )
}
completion=$here/../completion
expect() {
    local want=$1 got=$2 what=$3
    grep -qxF -- "$want" <<<"$got" || fail "completion of $what does not offer $want (got: ${got//$'\n'/ })"
}
expect --version "$(complete_words "$completion/chromaset" _chromaset chromaset --v)" "chromaset --v"
expect --dry-run "$(complete_words "$completion/chromaset" _chromaset chromaset --d)" "chromaset --d"
expect import "$(complete_words "$completion/chromaset-reg" _chromaset_reg chromaset-reg im)" "chromaset-reg im"
expect 'HKLM\' "$(complete_words "$completion/chromaset-reg" _chromaset_reg chromaset-reg query HKL)" "a key"
expect /regedit4 "$(complete_words "$completion/chromaset-reg" _chromaset_reg chromaset-reg export 'HKCU\x' f /r)" "export's switches"
expect REG_MULTI_SZ "$(complete_words "$completion/chromaset-reg" _chromaset_reg chromaset-reg add 'HKCU\x' /t REG_M)" "a type"

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the manual pages, help texts, versions and completion agree"
