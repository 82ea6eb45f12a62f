#!/usr/bin/env bash
# Start-up cost of vantorel until its main window is shown, against a bare Qt
# program that shows one empty window, measured in the same run on the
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

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$build/bin/LANGUAGE" "$home/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen

# Milliseconds of one run of the command.
run_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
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
shown_ms=$(printf '%s\n' "${shown_times[@]}" | median)
ready_ms=$(printf '%s\n' "${ready_times[@]}" | median)
bare_ms=$(printf '%s\n' "${bare_times[@]}" | median)
echo "runs: $runs (median, ms)"
echo "bare Qt window shown:            $bare_ms"
echo "vantorel main window shown:      $shown_ms"
echo "vantorel with all windows ready: $ready_ms"
awk -v s="$shown_ms" -v r="$ready_ms" -v b="$bare_ms" 'BEGIN {
    printf "ratio shown: %.2f (target <= 1.50)\nratio ready: %.2f\n", s / b, r / b }'
