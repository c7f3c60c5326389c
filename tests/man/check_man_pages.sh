#!/usr/bin/env bash
# Checks the manual pages as built:
#   check_man_pages.sh lint PAGE...         mandoc and groff (at 80 columns) find nothing to warn about
#   check_man_pages.sh options D88INFO PAGE every option d88info --help names is in PAGE
# Exits 77 (skipped) when the tool it needs is missing.
set -euo pipefail
case "$1" in
  lint)
    shift
    if ! command -v mandoc >/dev/null; then echo "skipped: mandoc is not installed (Debian package mandoc)"; exit 77; fi
    mandoc -Tlint -Wwarning "$@"
    # As man shows it at MANWIDTH=80 (a line of 78 columns): groff warns of a
    # table wider than that, and any warning fails.
    if ! command -v groff >/dev/null; then echo "skipped: groff is not installed (Debian package groff-base)"; exit 77; fi
    for page in "$@"; do
      warnings=$(groff -t -man -Tutf8 -ww -z -rLL=78n "$page" 2>&1)
      if [ -n "$warnings" ]; then echo "$page at 80 columns: $warnings"; exit 1; fi
      # Examples are not filled: each rendered line, those too, fits.
      wide=$(groff -t -man -Tutf8 -P-cbou -rLL=78n "$page" 2>/dev/null | awk 'length > 80')
      if [ -n "$wide" ]; then echo "$page renders wider than 80 columns:"; echo "$wide"; exit 1; fi
    done
    ;;
  options)
    d88info=$2 page=$3
    # The option words of the help text: its lines that begin with two spaces.
    options=$("$d88info" --help | grep '^  -' | grep -oE -- '--?[a-z][a-z-]*' | sort -u)
    [ -n "$options" ] || { echo "no options found in d88info --help"; exit 1; }
    # roff writes a minus as \-.
    text=$(sed 's/\\-/-/g' "$page")
    missing=0
    for option in $options; do
      if ! grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text"; then
        echo "$page does not name $option"
        missing=1
      fi
    done
    exit $missing
    ;;
  *)
    echo "usage: check_man_pages.sh lint PAGE... | options D88INFO PAGE" >&2
    exit 2
    ;;
esac
