#!/usr/bin/env bash
# The build itself keeps the game's layers: in each layer's module a probe that includes its own
# header and one of the layer below compiles, and a probe that includes a header of the layer above
# fails to, because that header is not on the module's include path.
#   layer_probes_test.sh BUILD_DIR LAYER:HEADER_ABOVE...
set -uo pipefail
build="$1"
shift
failed=0
downs=()
for pair in "$@"; do downs+=("layer_probe_${pair%%:*}_down"); done
if ! out="$(cmake --build "$build" --target "${downs[@]}" 2>&1)"; then
    echo "FAIL: a probe that includes only its own layer and the one below does not compile:"; echo "$out"
    failed=1
fi
for pair in "$@"; do
    layer="${pair%%:*}"
    header="${pair#*:}"
    out="$(cmake --build "$build" --target "layer_probe_${layer}_up" 2>&1)"
    status=$?
    if [ $status -eq 0 ] || [[ "$out" != *"$header: No such file"* ]]; then
        echo "FAIL: $layer includes \"$header\" of the layer above: expected 'No such file', got exit $status:"
        echo "$out" | tail -n 20
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "layer probes: ${#downs[@]} layers compile downwards and refuse the layer above"
exit $failed
