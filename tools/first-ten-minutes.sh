#!/usr/bin/env bash
# The first ten minutes from an empty save, played headless the way a person
# with the mouse plays them at 960x540: each tutorial step tapped on its
# spotlight, a held press on the water to fire, the battle panels' buy
# buttons between holds, a gift's take button, the first god summoned.
#   tools/first-ten-minutes.sh [SHOTS_DIR] [BUILD_DIR]  (default: no shots, build)
# Prints the summary line. The taps are timed for this seed and this game: a
# change that moves the play moves what a tap meets, so look at the shots
# (every 0.5 s) around the moment a step stops coming.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
shots="${1:-}"
build="${2:-$here/build}"
game="$build/deepshot"
[ -x "$game" ] || { echo "first-ten-minutes: no $game (make build makes it)" >&2; exit 2; }
data="$(mktemp -d /tmp/deepshot-ten-XXXXXX)"
trap 'rm -rf "$data"' EXIT
a=(--seed 1
    --tap 480,270@2 --tap 480,154@3.5      # the logo, then START
    --tap 300,200@8                        # step: tap the water in the spotlight
    --hold 600,330@10-15.5                 # a held press keeps firing
    --tap 25,260@17 --tap 340,450@19       # step: the upgrade tab; step: Upgrade
    --tap 340,450@20 --tap 510,282@21      # one more level, close the screen
    --hold 600,330@22-24.5 --tap 25,260@27 # step: the upgrade tab again
    --tap 340,450@29 --tap 510,282@31      # step: Unlock the first vice cannon; close
    --hold 600,330@32-63.5                 # the first boss
    --tap 600,330@66 --tap 480,130@71)     # the treasure hint; the chest's GET IT
# Every 10 s: hold the water 7 s at one of four aims, buy two main levels and
# one vice level in the battle panels, tap where a gift's take button sits.
cycle() {
    local i=0 t
    local aims=(480,330 330,300 640,300 420,250)
    for ((t = $1; t + 10 <= $2; t += 10, i++)); do
        a+=(--hold "${aims[i % 4]}@$t-$((t + 7))" --tap "142,460@$((t + 7)).5" --tap "142,460@$((t + 8))"
            --tap "142,405@$((t + 8)).5" --tap "480,130@$((t + 9)).3")
    done
}
cycle 72 142
a+=(--tap 25,260@147 --tap 245,448@149 --tap 510,282@152) # the gods step, its summon, close
cycle 155 600
[ -n "$shots" ] && mkdir -p "$shots" && a+=(--screenshot-every 0.5 "$shots")
export SDL_AUDIODRIVER=dummy
"$game" --headless --fixed-dt --seconds 600 --window 960x540 --data-dir "$data" "${a[@]}" 2>&1 | grep '^summary:'
