#!/bin/sh
# Demo entry: an interactive shell in the entry's directory; "exit" returns to the menu.
echo 'Type exit to return to the menu.'
exec "${SHELL:-/bin/sh}"
