#!/bin/sh
# Runs a Windows program of the build under Wine, for CTest. The program's
# output goes to a file first and only then to CTest: Wine's own helper
# processes, which may outlive the program, then hold no pipe of CTest's open
# (CTest would wait for them), and what the program wrote is kept whole, also
# when it fails or Wine cuts it short.
#
# A test program always writes before it can fail (GoogleTest's first line).
# So a failure with nothing written is Wine's, not the program's: under load
# wine64 now and then ends at once without starting it. That run is said, and
# made once more.
run() {
  /usr/lib/wine/wine64 "$@" > "$log" 2>&1
}
log=$(mktemp "${TMPDIR:-/tmp}/d88cut-wine-XXXXXX") || exit 125
run "$@"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$log" ]; then
  echo "wine_run: wine64 $1 ended with status $status before the program wrote anything; once more"
  run "$@"
  status=$?
fi
cat "$log"
rm -f "$log"
exit $status
