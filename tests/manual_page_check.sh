#!/bin/sh
# Checks a manual page: man renders it without a warning and, when the program is given,
# the page names every long option its --help names, and no other.
# Usage: manual_page_check.sh PAGE [PROGRAM]
set -u
page=$1
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man warns about $page:"
  echo "$warnings"
  exit 1
fi
[ $# -ge 2 ] || exit 0
options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
help_options=$("$2" --help | options)
page_options=$(MANWIDTH=200 man -l "$page" 2>/dev/null | options)
if [ "$help_options" != "$page_options" ]; then
  echo "--help and $page name different options:"
  printf '%s\n' "$help_options" >help.txt
  printf '%s\n' "$page_options" >page.txt
  diff help.txt page.txt
  rm -f help.txt page.txt
  exit 1
fi
