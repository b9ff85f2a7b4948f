#!/usr/bin/env bash
# Coverage-guided fuzzing of the data readers (courses, stable, JSON) with clang's libFuzzer, under
# the address and undefined-behaviour sanitizers. Not part of CI's run.
#   scripts/fuzz_data.sh [seconds=60] [extra libFuzzer flags...]
# The corpus grows in build/fuzz/corpus (seeded from data/); crashes land in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
bash scripts/setup.sh fuzz
out=build/fuzz
mkdir -p "$out/corpus"
cp -n data/*.json "$out/corpus/" 2>/dev/null || true
srcs=(fuzz/data_files_fuzz.cpp src/platform/json/json_value.cpp src/scenes/course_data.cpp src/scenes/stable_data.cpp)
if [ ! -x "$out/data_files_fuzz" ] || [ -n "$(find "${srcs[@]}" src/platform/json.h src/scenes/course_data.h \
    src/scenes/stable_data.h -newer "$out/data_files_fuzz" 2>/dev/null)" ]; then
  echo "fuzz_data: building $out/data_files_fuzz"
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Isrc "${srcs[@]}" -o "$out/data_files_fuzz"
fi
# Inputs up to 64 KiB: the 1 MiB cap is the file reader's, and what is under test here is the
# readers' own limits (nesting, list sizes, the range of numbers).
exec "$out/data_files_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" "$@" "$out/corpus"
