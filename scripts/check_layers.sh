#!/usr/bin/env bash
# Checks the layer rules of docs/ARCHITECTURE.md on every include under src/, and names each break
# as file:line. Exits 1 when it finds any: scripts/check_layers.sh [TREE]
# (TREE, the folder that holds src/, is this checkout by default).
#
#   app/                        may include anything of the project, and system headers
#   scenes/                     scenes/, the game folders, platform/<facility>.h; standard headers
#   common/ shell/ progression/ online/ levelplay/ riding/
#                               the game folders, in layers (lowest first, as CMakeLists.txt lists them
#                               in CR_GAME_LAYERS): their own layer and the layers below it,
#                               platform/<facility>.h; standard headers
#   platform/ (not a backend)   platform/ only; standard and operating-system headers
#   platform/<backend>/         platform/ only; any outside header (SDL, GL, Bullet, SQLite, ...)
#   app/human_rider.*           the simulated human sees only the screen: its own header,
#                               platform/screen_view.h, platform/input.h, platform/clock.h and
#                               standard headers, nothing else
#
# "Standard headers" are those of C++20 and of the C library; "operating-system headers" those of
# POSIX (unistd.h, sys/...); anything else in angle brackets is a third-party header. A file in a
# folder of src/ that is in no layer is a break too, so a new folder cannot slip past the check.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The game's layers, lowest first: the build's own order, which links each layer on the one below.
GAME_LAYERS="$(sed -n 's/^[[:space:]]*set(CR_GAME_LAYERS[[:space:]]\{1,\}\([^)]*\)).*/\1/p' CMakeLists.txt 2> /dev/null | head -n 1 || true)"
if [ -z "$GAME_LAYERS" ]; then
    echo "check_layers: $(pwd)/CMakeLists.txt declares no order of the game's layers (set(CR_GAME_LAYERS ...))" >&2
    exit 2
fi

# The folders under platform/ that wrap a third-party library or the operating system's devices.
BACKENDS="sdl gl bullet sqlite curl json audio emscripten"

find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort | awk -v backends="$BACKENDS" -v layers="$GAME_LAYERS" '
BEGIN {
    n = split("algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex " \
              "concepts condition_variable coroutine deque exception execution expected filesystem format " \
              "forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream " \
              "iterator latch limits list locale map memory memory_resource mutex new numbers numeric " \
              "optional ostream queue random ranges ratio regex scoped_allocator semaphore set " \
              "shared_mutex source_location span sstream stack stdexcept stop_token streambuf string " \
              "string_view syncstream system_error thread tuple type_traits typeindex typeinfo " \
              "unordered_map unordered_set utility valarray variant vector version " \
              "cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal " \
              "cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype " \
              "assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h " \
              "signal.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h",
              names, " ")
    for (i = 1; i <= n; ++i) standard[names[i]] = 1
    n = split("unistd.h fcntl.h pwd.h dirent.h dlfcn.h poll.h pthread.h sched.h spawn.h strings.h " \
              "termios.h syslog.h grp.h netdb.h", names, " ")
    for (i = 1; i <= n; ++i) posix[names[i]] = 1
    n = split(backends, names, " ")
    for (i = 1; i <= n; ++i) backend[names[i]] = 1
    n = split(layers, names, " ")
    for (i = 1; i <= n; ++i) {
        game[names[i]] = 1
        rank[names[i]] = i
        order = order (i > 1 ? " < " : "") names[i]
    }
    n = split("app/human_rider.h app/human_rider.cpp", names, " ")
    for (i = 1; i <= n; ++i) screenOnly[names[i]] = 1
    n = split("app/human_rider.h platform/screen_view.h platform/input.h platform/clock.h", names, " ")
    for (i = 1; i <= n; ++i) seenHeader[names[i]] = 1
    failures = 0
}
{ files[++nfiles] = $0 }
END {
    for (f = 1; f <= nfiles; ++f) check(files[f])
    if (failures) {
        printf "check_layers: %d include(s) break the layer rules (docs/ARCHITECTURE.md, Layers)\n", failures
        exit 1
    }
    print "check_layers: every include keeps to its layer"
}

# The layer of a path under src/ ("app", "scenes", "game", "platform", "backend") or "" outside it.
function layer_of(path,    parts, k) {
    k = split(path, parts, "/")
    if (parts[1] == "app") return "app"
    if (parts[1] == "scenes") return "scenes"
    if (parts[1] in game) return "game"
    if (parts[1] == "platform") {
        if (k >= 3 && (parts[2] in backend)) return "backend"
        return "platform"
    }
    return ""
}

# A path with its "." and ".." parts resolved ("src/levelplay/../app/x.h" is "src/app/x.h"); a
# path that climbs above its start keeps the ".." it cannot resolve.
function normalized(path,    parts, kept, n, k, i, out) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; ++i) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && k > 0 && kept[k] != "..") { --k; continue }
        kept[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; ++i) out = out (i > 1 ? "/" : "") kept[i]
    return out
}

function fail(file, line, message) {
    printf "%s:%d: %s\n", file, line, message
    ++failures
}

function check(file,    rel, own, line, text, target, kind, to, parts, k, dir, ownTop) {
    rel = substr(file, 5)  # without "src/"
    own = layer_of(rel)
    ownTop = rel; sub(/\/.*/, "", ownTop)
    if (own == "") {
        fail(file, 1, "\"" ownTop "\" is in no layer; a game folder goes into CR_GAME_LAYERS (CMakeLists.txt)")
        return
    }
    line = 0
    while ((getline text < file) > 0) {
        ++line
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) continue
        if (match(text, /"[^"]+"/)) {
            target = substr(text, RSTART + 1, RLENGTH - 2); kind = "quoted"
        } else if (match(text, /<[^>]+>/)) {
            target = substr(text, RSTART + 1, RLENGTH - 2); kind = "angle"
        } else continue
        # <levelplay/hurdle.h> is a project header all the same.
        if (kind == "angle" && layer_of(target) != "") kind = "quoted"

        if (kind == "quoted") {
            to = layer_of(target)
            if (to == "") {
                # Beside the including file (or reached from it with ".."), or an outside header
                # written in quotes. A file found from here is judged by the layer it lies in.
                dir = file; sub(/\/[^\/]*$/, "", dir)
                if ((getline probe < (dir "/" target)) >= 0) {
                    close(dir "/" target)
                    target = normalized(dir "/" target)
                    if (substr(target, 1, 4) != "src/") {
                        if (own != "app") fail(file, line, "\"" target "\" lies outside src/")
                        continue
                    }
                    target = substr(target, 5)
                    to = layer_of(target)
                    if (to == "" || target !~ /\//) continue
                } else kind = "angle"
            }
            if (kind == "quoted") {
                k = split(target, parts, "/")
                if ((rel in screenOnly) && !(target in seenHeader)) {
                    fail(file, line, "the simulated human sees only the screen, but includes \"" target "\" (only platform/screen_view.h, platform/input.h and platform/clock.h)")
                    continue
                }
                if (own == "game" || own == "scenes") {
                    if (to == "app") fail(file, line, "a game file includes the app header \"" target "\"")
                    else if (to == "scenes" && own == "game")
                        fail(file, line, "a game component includes the scenes header \"" target "\" (scenes build on the game, not the reverse)")
                    else if ((to == "platform" || to == "backend") && k > 2)
                        fail(file, line, "\"" target "\" is inside a platform module; include the facility header platform/<facility>.h")
                    else if (own == "game" && to == "game" && rank[parts[1]] > rank[ownTop])
                        fail(file, line, "a " ownTop " file includes \"" target "\" of " parts[1] ", a layer above it (" order ")")
                } else if (own == "platform" || own == "backend") {
                    if (to != "platform" && to != "backend")
                        fail(file, line, "the platform layer includes the " to " header \"" target "\"")
                    else if (own == "platform" && to == "backend")
                        fail(file, line, "\"" target "\" is a backend; only app/ and the backends themselves see backends")
                }
                continue
            }
        }
        # An angle-bracket (or unknown quoted) header.
        if (target in standard) continue
        if ((target in posix) || target ~ /^sys\//) {
            if (rel in screenOnly)
                fail(file, line, "the simulated human sees only the screen, but includes <" target ">")
            else if (own == "game" || own == "scenes")
                fail(file, line, "a game file includes the operating-system header <" target ">; reach it through platform/")
            continue
        }
        if (own != "backend")
            fail(file, line, "<" target "> is a third-party header; only platform/<backend>/ includes those")
    }
    close(file)
}
'
