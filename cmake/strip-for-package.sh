#!/bin/sh
# The strip of the packaged binaries: symbols, and the sections nothing
# reads at run time, as dh_strip removes them.
exec strip --remove-section=.comment --remove-section=.note "$@"
