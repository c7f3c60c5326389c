#!/usr/bin/env bash
# Checks the manual pages as built:
#   check_man_pages.sh lint PAGE...         mandoc finds nothing to warn about
#   check_man_pages.sh options D88INFO PAGE every option d88info --help names is in PAGE
# Exits 77 (skipped) when the tool it needs is missing.
set -euo pipefail
case "$1" in
  lint)
    shift
    if ! command -v mandoc >/dev/null; then echo "mandoc is not installed (Debian package mandoc)"; exit 77; fi
    mandoc -Tlint -Wwarning "$@"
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
