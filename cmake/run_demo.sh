#!/bin/sh
# Runs d88cut ($1) on demo.d88 in the current directory and shows what it
# printed as it stands (its texts are Shift_JIS bytes), then, where iconv is
# there, decoded for a UTF-8 terminal. Ends with d88cut's status.
"$1" demo.d88 > demo-run.log 2>&1
status=$?
cat demo-run.log
if command -v iconv > /dev/null; then
  echo "The same run, its Shift_JIS texts decoded (iconv -f CP932):"
  iconv -f CP932 demo-run.log
fi
exit $status
