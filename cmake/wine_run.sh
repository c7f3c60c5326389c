#!/bin/sh
# Runs a Windows program of the build under Wine, for CTest. The program's
# output goes to a file first and only then to CTest: Wine's own helper
# processes, which may outlive the program, then hold no pipe of CTest's open
# (CTest would wait for them), and what the program wrote is kept whole, also
# when it fails or Wine cuts it short.
log=$(mktemp "${TMPDIR:-/tmp}/d88cut-wine-XXXXXX") || exit 125
/usr/lib/wine/wine64 "$@" > "$log" 2>&1
status=$?
cat "$log"
rm -f "$log"
exit $status
