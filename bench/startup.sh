#!/usr/bin/env bash
# Start-up cost of vantorel until its main window is shown and until all its
# windows are ready, against a bare Qt program that shows one empty window:
# time and peak memory (resident set), measured in the same run on the
# offscreen platform. Usage: bench/startup.sh [BUILD_DIR] [RUNS]
# Build first, best in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-release --target vantorel bench_bare_window
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-20}
app="$build/bin/vantorel"
bare="$build/bin/bench_bare_window"
for program in "$app" "$bare"; do
    [[ -x $program ]] || { echo "missing $program: build it first" >&2; exit 1; }
done

[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }
home=$(mktemp -d)
cp -r "$build/bin/LANGUAGE" "$home/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen

# Milliseconds and peak resident KiB of one run of the command, as "ms kib".
peak=$(mktemp)
trap 'rm -rf "$home" "$peak"' EXIT
run_ms() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$peak" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(cat "$peak")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One warm-up each, then interleave so all see the same machine load.
run_ms "$app" --home "$home" --quit-when-shown >/dev/null
run_ms "$bare" >/dev/null
shown_times=() ready_times=() bare_times=()
for ((i = 0; i < runs; i++)); do
    shown_times+=("$(run_ms "$app" --home "$home" --quit-when-shown)")
    bare_times+=("$(run_ms "$bare")")
    ready_times+=("$(run_ms "$app" --home "$home" --quit-when-ready)")
done
# The median of one field (1: ms, 2: KiB) of the runs.
median_of() {
    local field=$1
    shift
    printf '%s\n' "$@" | awk -v f="$field" '{ print $f }' | median
}
shown_ms=$(median_of 1 "${shown_times[@]}")
ready_ms=$(median_of 1 "${ready_times[@]}")
bare_ms=$(median_of 1 "${bare_times[@]}")
shown_kib=$(median_of 2 "${shown_times[@]}")
ready_kib=$(median_of 2 "${ready_times[@]}")
bare_kib=$(median_of 2 "${bare_times[@]}")
echo "runs: $runs (median; ms, peak resident MiB)"
awk -v b="$bare_ms" -v s="$shown_ms" -v r="$ready_ms" \
    -v bk="$bare_kib" -v sk="$shown_kib" -v rk="$ready_kib" 'BEGIN {
    printf "bare Qt window shown:            %6d ms %6.1f MiB\n", b, bk / 1024
    printf "vantorel main window shown:      %6d ms %6.1f MiB\n", s, sk / 1024
    printf "vantorel with all windows ready: %6d ms %6.1f MiB\n", r, rk / 1024
    printf "ratio shown: %.2f (target <= 1.50), peak %.2f\n", s / b, sk / bk
    printf "ratio ready: %.2f (target <= 2.00), peak %.2f (target <= 1.50)\n", r / b, rk / bk }'
