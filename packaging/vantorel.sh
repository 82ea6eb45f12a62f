#!/bin/sh
# Starts the installed configurator with the user's own program folder, so
# that configurations and settings live in the user's data folder and nothing
# is written below /opt.
home="${VANTOREL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/vantorel}"
mkdir -p "$home"
exec /opt/vantorel/vantorel --home "$home" "$@"
