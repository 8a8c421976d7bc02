# Whole-process timing for the bench scripts, with public tools only.
# Source it after setting `tmp` to a scratch folder.

# One timed run of a command: "wall_s user_s sys_s peak_kB" appended to FILE.
timed() {
  local file=$1 t0 t1
  shift
  t0=$EPOCHREALTIME
  /usr/bin/time -f '%U %S %M' -o "$tmp/one" "$@" > /dev/null 2>&1 || true
  t1=$EPOCHREALTIME
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f", b - a}') $(cat "$tmp/one")" >> "$file"
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
