#!/usr/bin/env bash
# The layer rule of the README: a folder under src/ includes only folders
# below it. Prints every include that runs upwards or sideways between Qt
# folders of one floor, and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"
declare -A floor=(
  [base]=0 [component]=1 [view]=1 [georeference]=1 [dxf]=1 [settings]=2 [tracking]=3
  [platform]=4 [scene]=5 [channels]=5 [windows]=6 [control]=7 [activex]=8 [designer]=9 [demo]=9
)
bad=0
for file in $(find . -name '*.h' -o -name '*.cpp'); do
  from=$(echo "$file" | cut -d/ -f2)
  [ -n "${floor[$from]:-}" ] || { echo "$file: folder $from has no floor"; bad=1; continue; }
  while read -r to; do
    [ "$to" = "$from" ] && continue
    if [ -z "${floor[$to]:-}" ] || [ "${floor[$to]}" -ge "${floor[$from]}" ]; then
      echo "${file#./}: $from includes $to"
      bad=1
    fi
  done < <(grep -oE '^#include "[a-z_]+/' "$file" | sed -E 's/#include "([a-z_]+)\//\1/')
done
exit $bad
