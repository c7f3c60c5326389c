#!/bin/bash
# d88info's stages, in the order of the pipeline: a file of one stage
# includes headers of its own stage and of earlier ones, never of a later one.
# Beside them stand the three headers every stage may use: the bounds of every
# stage, the pool of workers (the one place threads are spelled), and the
# result of a step that can fail.
#
#     check_stages.sh SOURCE_DIR
set -u
stages=(text walk identity scan picture check report diff run)
cd "$1/tool/d88info" || exit 2
rank() {
  local i
  for i in "${!stages[@]}"; do [ "${stages[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
bad=0
for dir in */; do
  stage=${dir%/}
  own=$(rank "$stage")
  if [ "$own" -lt 0 ]; then echo "tool/d88info/$stage: a folder of no stage"; bad=1; continue; fi
  for file in "$stage"/*; do
    while read -r used; do
      if [ "$(rank "$used")" -gt "$own" ]; then
        echo "tool/d88info/$file includes a header of $used, a later stage than $stage"
        bad=1
      fi
    done < <(grep -o '#include "tool/d88info/[a-z]*/' "$file" | sed 's|.*tool/d88info/||; s|/$||')
  done
done
for file in *; do
  [ -f "$file" ] && [ "$file" != info_limits.h ] && [ "$file" != ordered_pool.h ] && [ "$file" != status.h ] && { echo "tool/d88info/$file: outside every stage"; bad=1; }
done
exit $bad
