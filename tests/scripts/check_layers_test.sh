#!/usr/bin/env bash
# The include check on a small tree of its own: the tree as laid out passes, and each break put
# into it on purpose is named by file and line. check_layers_test.sh PATH/TO/check_layers.sh
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A tree that keeps to its layers, with the headers the breaks below reach for.
tree="$work/tree"
mkdir -p "$tree"/src/{app,scenes,common,levelplay,riding,progression,shell,online} "$tree"/src/platform/{core,ui,gl,sdl}
put() {
    local path="$tree/$1"
    shift
    mkdir -p "$(dirname "$path")"
    printf '%s\n' "$@" > "$path"
}
put outside.h '#pragma once'
# The order of the game's layers, lowest first, as the build declares it.
put CMakeLists.txt 'project(Tree)' '  set(CR_GAME_LAYERS common shell progression online levelplay riding)' 'foreach(layer ${CR_GAME_LAYERS})'
put src/platform/objects.h '#pragma once' '#include <vector>'
put src/platform/log.h '#pragma once' '#include <string>'
put src/platform/core/scheduler.h '#pragma once'
put src/platform/core/log.cpp '#include "platform/log.h"' '#include "scheduler.h"' '#include <unistd.h>' '#include <sys/stat.h>'
put src/platform/ui/ui_internal.h '#pragma once'
put src/platform/ui/graphic.cpp '#include "ui_internal.h"' '#include "platform/objects.h"'
put src/platform/gl/gl_util.h '#pragma once'
put src/platform/gl/gl_renderer.h '#pragma once' '#include "gl_util.h"' '#include <epoxy/gl.h>'
put src/platform/sdl/game_window.h '#pragma once' '#include <SDL.h>' '#include "platform/objects.h"'
put src/levelplay/hurdle.h '#pragma once' '#include "platform/objects.h"'
put src/common/stored_keys.h '#pragma once' '#include <string>'
put src/levelplay/hurdle.cpp '#include "levelplay/hurdle.h"' '#include "hurdle.h"' '#include "../common/stored_keys.h"' '#include <cmath>'
put src/levelplay/game_ui.cpp '#include "levelplay/hurdle.h"' '#include <progression/home.h>' '#include "online/rate_us.h"'
put src/riding/jai_horse.h '#pragma once' '#include "levelplay/hurdle.h"'
put src/riding/jai_horse.cpp '#include "riding/jai_horse.h"' '#include "../levelplay/hurdle.h"' '#include "platform/log.h"'
put src/progression/home.h '#pragma once' '#include "shell/settings.h"'
put src/progression/home.cpp '#include <string>'
put src/shell/settings.h '#pragma once' '#include "common/stored_keys.h"'
put src/shell/settings.cpp '#include "shell/settings.h"'
put src/online/rate_us.h '#pragma once' '#include "progression/home.h"'
put src/online/rate_us.cpp '#include "platform/objects.h"'
put src/scenes/scene_art.h '#pragma once' '#include "levelplay/hurdle.h"'
put src/scenes/home_scene.cpp '#include "scenes/scene_art.h"' '#include "riding/jai_horse.h"'
put src/app/options.h '#pragma once'
put src/platform/screen_view.h '#pragma once' '#include "platform/objects.h"'
put src/platform/input.h '#pragma once'
put src/platform/clock.h '#pragma once'
put src/app/human_rider.h '#pragma once' '#include <random>' '#include "platform/screen_view.h"' '#include "platform/input.h"' '#include "platform/clock.h"'
put src/app/human_rider.cpp '#include "app/human_rider.h"' '#include "human_rider.h"' '#include <cmath>'
put src/app/main.cpp '#include "app/options.h"' '#include "platform/sdl/game_window.h"' '#include "scenes/scene_art.h"' '#include <unistd.h>'

failed=0
out="$(bash "$check" "$tree" 2>&1)"
if [ $? -ne 0 ] || [[ "$out" != *"every include keeps to its layer"* ]]; then
    echo "FAIL: the tree that keeps to its layers is refused:"; echo "$out"; failed=1
fi

# Each row: the file that breaks a rule, the include put on its first line, and what the check
# must say about it.
cases=(
    'src/levelplay/hurdle.cpp|#include <SDL2/SDL.h>|<SDL2/SDL.h> is a third-party header'
    'src/riding/jai_horse.cpp|#include <imgui.h>|<imgui.h> is a third-party header'
    'src/shell/settings.cpp|#include <sqlite3.h>|<sqlite3.h> is a third-party header'
    'src/online/rate_us.cpp|#  include<curl/curl.h>|<curl/curl.h> is a third-party header'
    'src/progression/home.cpp|#include "sqlite3.h"|<sqlite3.h> is a third-party header'
    'src/scenes/home_scene.cpp|#include <epoxy/gl.h>|<epoxy/gl.h> is a third-party header'
    'src/platform/ui/graphic.cpp|#include <epoxy/gl.h>|<epoxy/gl.h> is a third-party header'
    'src/progression/home.cpp|#include <unistd.h>|the operating-system header <unistd.h>'
    'src/scenes/home_scene.cpp|#include <sys/stat.h>|the operating-system header <sys/stat.h>'
    'src/scenes/home_scene.cpp|#include "app/options.h"|the app header "app/options.h"'
    'src/levelplay/game_ui.cpp|#include "../app/options.h"|the app header "app/options.h"'
    'src/shell/settings.cpp|#include <app/options.h>|the app header "app/options.h"'
    'src/levelplay/game_ui.cpp|#include "scenes/scene_art.h"|the scenes header "scenes/scene_art.h"'
    'src/levelplay/hurdle.cpp|#include "../scenes/scene_art.h"|the scenes header "scenes/scene_art.h"'
    'src/levelplay/game_ui.cpp|#include "platform/gl/gl_renderer.h"|"platform/gl/gl_renderer.h" is inside a platform module'
    'src/scenes/home_scene.cpp|#include "../platform/core/scheduler.h"|"platform/core/scheduler.h" is inside a platform module'
    'src/platform/core/log.cpp|#include "levelplay/hurdle.h"|the platform layer includes the game header "levelplay/hurdle.h"'
    'src/platform/ui/graphic.cpp|#include "../../levelplay/hurdle.h"|the platform layer includes the game header "levelplay/hurdle.h"'
    'src/platform/gl/gl_util.h|#include "scenes/scene_art.h"|the platform layer includes the scenes header "scenes/scene_art.h"'
    'src/platform/sdl/game_window.h|#include "app/options.h"|the platform layer includes the app header "app/options.h"'
    'src/platform/core/log.cpp|#include "platform/sdl/game_window.h"|"platform/sdl/game_window.h" is a backend'
    'src/levelplay/hurdle.cpp|#include "../../outside.h"|"outside.h" lies outside src/'
    'src/shell/settings.cpp|#include "levelplay/hurdle.h"|a shell file includes "levelplay/hurdle.h" of levelplay, a layer above it (common < shell < progression < online < levelplay < riding)'
    'src/levelplay/hurdle.cpp|#include "../riding/jai_horse.h"|a levelplay file includes "riding/jai_horse.h" of riding, a layer above it'
    'src/common/stored_keys.h|#include <progression/home.h>|a common file includes "progression/home.h" of progression, a layer above it'
    'src/progression/home.h|#include "online/rate_us.h"|a progression file includes "online/rate_us.h" of online, a layer above it'
    'src/app/human_rider.cpp|#include "levelplay/hurdle.h"|the simulated human sees only the screen, but includes "levelplay/hurdle.h"'
    'src/app/human_rider.h|#include "platform/objects.h"|the simulated human sees only the screen, but includes "platform/objects.h"'
    'src/app/human_rider.cpp|#include "options.h"|the simulated human sees only the screen, but includes "app/options.h"'
    'src/app/human_rider.cpp|#include <unistd.h>|the simulated human sees only the screen, but includes <unistd.h>'
)
for row in "${cases[@]}"; do
    IFS='|' read -r file include says <<< "$row"
    rm -rf "$work/case" && cp -r "$tree" "$work/case"
    { printf '%s\n' "$include"; cat "$tree/$file"; } > "$work/case/$file"
    out="$(bash "$check" "$work/case" 2>&1)"
    status=$?
    if [ $status -ne 1 ] || [[ "$out" != *"$file:1: "*"$says"* ]] || [[ "$out" != *"1 include(s) break"* ]]; then
        echo "FAIL: '$include' in $file: expected exit 1 and '$file:1: ...$says', got exit $status:"
        echo "$out"
        failed=1
    fi
done

# A folder of src/ in no layer is named, file by file, rather than passed over.
rm -rf "$work/case" && cp -r "$tree" "$work/case"
mkdir -p "$work/case/src/weather" && printf '%s\n' '#include "platform/objects.h"' > "$work/case/src/weather/wind.cpp"
out="$(bash "$check" "$work/case" 2>&1)"
status=$?
if [ $status -ne 1 ] || [[ "$out" != *'src/weather/wind.cpp:1: "weather" is in no layer'* ]]; then
    echo "FAIL: a folder in no layer: expected exit 1 and 'src/weather/wind.cpp:1: ...', got exit $status:"; echo "$out"; failed=1
fi
# Without the build's order of the layers there is nothing to check against: an error, not a pass.
rm -rf "$work/case" && cp -r "$tree" "$work/case" && rm "$work/case/CMakeLists.txt"
out="$(bash "$check" "$work/case" 2>&1)"
status=$?
if [ $status -ne 2 ] || [[ "$out" != *"declares no order of the game's layers"* ]]; then
    echo "FAIL: a tree without the order of its layers: expected exit 2, got exit $status:"; echo "$out"; failed=1
fi

[ $failed -eq 0 ] && echo "check_layers: ${#cases[@]} breaks named, the clean tree passes"
exit $failed
