#!/bin/sh
# help2man runs this under the name of a program in PROGRAMS_DIR. It passes
# the arguments on and joins the indented lines that continue the first
# "Usage:" line (not options) into it: help2man takes one line as the
# synopsis and would make the rest a paragraph of the description.
set -e
"$PROGRAMS_DIR/$(basename "$0")" "$@" | awk '
    NR == 1 && /^Usage:/ { usage = $0; joining = 1; next }
    joining && /^[ \t]+[^ \t-]/ { sub(/^[ \t]+/, " "); usage = usage $0; next }
    joining { print usage; joining = 0 }
    { print }
    END { if (joining) print usage }'
