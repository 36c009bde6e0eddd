#!/usr/bin/env bash
# Holds a manual page against the program it describes: it renders without
# warnings, whatis can read its NAME line, it has the usual sections in their
# order, the options it names are exactly those that --help names, and its
# COPYRIGHT names the program's licence, LICENCE.
#   ManualPageTest.sh PAGE PROGRAM LICENCE
set -euo pipefail

page=$1
program=$2
licence=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing"; }
need man
need lexgrog
[ -s "$page" ] || fail "no manual page $page"

render() { LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page"; }

# Plain rendering, and rendering with groff's warnings switched on as Debian's
# package checker does.
warnings=$(render 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with messages: $warnings"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
lexgrog "$page" >/dev/null || fail "whatis cannot read the page's NAME line"

text=$(render)
headings=$(grep -E '^[A-Z][A-Z ]+$' <<<"$text")
expected_order=("NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "FILES" "EXIT STATUS" "EXAMPLES" "COPYRIGHT" "SEE ALSO")
previous=0
for heading in "${expected_order[@]}"; do
  at=$(grep -nx "$heading" <<<"$headings" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] && [ "$at" -gt "$previous" ] ||
    fail "no section $heading after the ones before it; the sections are:" $headings
  previous=$at
done

# The lines of one section of the rendered page.
section() { awk -v name="$1" '/^[A-Z][A-Z ]+$/ { inside = ($0 == name); next } inside' <<<"$text"; }
# The options a text names: words that begin with one or two dashes.
options_in() { grep -oE '(^|[^[:alnum:]_-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]+//' | sort -u || true; }

help=$("$program" --help) || fail "$program --help failed"
help_options=$(options_in <<<"$help")
[ -n "$help_options" ] || fail "--help names no option"
manual_options=$(section OPTIONS | options_in)
synopsis_options=$(section SYNOPSIS | options_in)

only_in_help=$(comm -23 <(echo "$help_options") <(echo "$manual_options"))
[ -z "$only_in_help" ] || fail "--help names options the manual's OPTIONS do not:" $only_in_help
only_in_manual=$(comm -13 <(echo "$help_options") <(echo "$manual_options"))
[ -z "$only_in_manual" ] || fail "the manual's OPTIONS name options --help does not:" $only_in_manual
unexplained=$(comm -23 <(echo "$synopsis_options") <(echo "$manual_options"))
[ -z "$unexplained" ] || fail "the SYNOPSIS names options that OPTIONS does not explain:" $unexplained
# Joined, as the page's lines break wherever they fill up.
section COPYRIGHT | tr -s '[:space:]' ' ' | grep -qF "the $licence licence" ||
  fail "the COPYRIGHT section does not name the $licence licence"
echo "the manual page renders and names the options of --help:" $help_options
