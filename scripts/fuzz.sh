#!/usr/bin/env bash
# Builds the libFuzzer harnesses (tests/fuzz/) with clang in build-fuzz/ and runs them.
#   scripts/fuzz.sh [SECONDS]       fuzz each harness for SECONDS (default 60), starting from its
#                                   corpus in tests/fuzz/corpus/NAME; new inputs are kept in
#                                   build-fuzz/corpus/NAME, findings in build-fuzz/findings/
#   scripts/fuzz.sh --regression    run each harness once over every input of its corpus (CI)
#   --only NAME                     just this harness (repeatable), e.g. --only drive
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
regression=0
only=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --regression) regression=1 ;;
        --only) only+=("$2"); shift ;;
        [0-9]*) seconds="$1" ;;
        *) echo "usage: scripts/fuzz.sh [SECONDS] [--regression] [--only NAME]..." >&2; exit 2 ;;
    esac
    shift
done

# clang 14 and its libFuzzer runtime, cmake and make.
scripts/apt-install.sh clang libclang-rt-14-dev cmake make

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DKORVALEND_FUZZ=ON >/dev/null
cmake --build build-fuzz --target korvalend_fuzzers -j"$(nproc)"

names=()
for source in tests/fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    if [[ ${#only[@]} -eq 0 || " ${only[*]} " == *" $name "* ]]; then names+=("$name"); fi
done

failed=()
for name in "${names[@]}"; do
    fuzzer=build-fuzz/fuzzers/${name}_fuzzer
    seeds=tests/fuzz/corpus/$name
    # The program's own output (reports, traces) is not wanted; findings still show.
    common=(-close_fd_mask=3 -timeout=60 -rss_limit_mb=2048)
    if [[ $regression -eq 1 ]]; then
        if "$fuzzer" "${common[@]}" "$seeds"/* >"build-fuzz/$name.log" 2>&1; then
            echo "fuzz regression: $name: $(ls "$seeds" | wc -l) inputs passed"
        else
            echo "fuzz regression: $name FAILED (build-fuzz/$name.log):"; tail -40 "build-fuzz/$name.log"
            failed+=("$name")
        fi
        continue
    fi
    mkdir -p "build-fuzz/corpus/$name" build-fuzz/findings
    if "$fuzzer" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="build-fuzz/findings/$name-" \
            "build-fuzz/corpus/$name" "$seeds" >"build-fuzz/$name.log" 2>&1; then
        done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "build-fuzz/$name.log" | tail -1 || true)
        echo "fuzz: $name: ${done_line:-no summary (see build-fuzz/$name.log)}"
    else
        echo "fuzz: $name FOUND A FAULT (build-fuzz/$name.log):"
        grep -E 'fuzz property failed|ERROR|SUMMARY|Test unit written' -A2 "build-fuzz/$name.log" | head -20
        failed+=("$name")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
