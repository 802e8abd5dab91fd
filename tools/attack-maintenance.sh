#!/usr/bin/env bash
# The long version of the killed-step and damaged-file tests: runs them for
# MINUTES minutes each (default 10) against a build directory.
#   tools/attack-maintenance.sh [BUILD_DIR] [MINUTES]
# Every kill must leave a whole db.mdb with every reported commit, and every
# damaged Jet file must be refused with a message or converted and checked.
set -euo pipefail
build=${1:-build}
minutes=${2:-10}
export QT_QPA_PLATFORM=offscreen
export QUILLFEN_CONVERTER="$build/quillfen"
export QUILLFEN_ATTACK_MS=$((minutes * 60 * 1000))
"$build/tests/maint/test_killedsteps"
"$build/tests/maint/test_jetimport" damagedFilesAreRefusedOrConvertedWhole
