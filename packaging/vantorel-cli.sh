#!/bin/sh
# The installed command line, on the same program folder as the desktop
# program. Given through the environment, so that an explicit --home wins.
VANTOREL_HOME="${VANTOREL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/vantorel}"
export VANTOREL_HOME
exec /opt/vantorel/vantorel-cli "$@"
