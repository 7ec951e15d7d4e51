#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with address and undefined-behaviour checks, in
# build-fuzz/) and runs them one after the other, each on one core.
#   scripts/fuzz.sh                                  every target for 60 seconds
#   scripts/fuzz.sh TARGET [SECONDS [OPTION...]]     one target; OPTIONs go to libFuzzer
# TARGETs: config_ini, log_parser, template_reader, module_file, cli_options,
# driver_requests. What a target finds that covers something new is kept in
# build-fuzz/corpus/TARGET; its log, and the input of any crash, leak or hang, in
# build-fuzz/runs/TARGET. The seeds are fuzz/corpus/TARGET or
# the fixtures they are made from.
set -uo pipefail
source "$(dirname "$0")/setup.sh"
HARVEL_BUILD_DIR=$HARVEL_ROOT/build-fuzz

targets=(config_ini log_parser template_reader module_file cli_options driver_requests)
declare -A seeds=(
  [config_ini]="fuzz/corpus/config_ini"
  [log_parser]="tests/fixtures/logs/parser tests/fixtures/mordu/expected"
  [template_reader]="fuzz/corpus/template_reader"
  [module_file]="tests/fixtures/mordu/basic tests/fixtures/mordu/malformed tests/cli/fixtures/modules platform/mordu/modules"
  [cli_options]="fuzz/corpus/cli_options"
  [driver_requests]="fuzz/corpus/driver_requests"
)
# Inputs a little larger than the seeds.
declare -A max_len=(
  [config_ini]=4096 [log_parser]=8192 [template_reader]=4096 [module_file]=16384
  [cli_options]=512 [driver_requests]=1024
)

chosen=("${targets[@]}")
seconds=60
if [ $# -gt 0 ]; then
  if [ -z "${seeds[$1]:-}" ]; then
    echo "unknown target '$1'; the targets: ${targets[*]}" >&2
    exit 2
  fi
  chosen=("$1")
  shift
fi
if [ $# -gt 0 ]; then
  seconds=$1
  shift
fi

harvel_install_packages "${HARVEL_FUZZ_PACKAGES[@]}" || exit 1
harvel_build -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHARVEL_BUILD_FUZZ=ON \
  -DHARVEL_BUILD_TESTS=OFF || { echo "build failed" >&2; exit 1; }
source "$HARVEL_BUILD_DIR/fuzz/environment.sh"

# libFuzzer ends a run without the targets' destructors, so the folders they make would
# stay: they make them in a folder of this run's own, removed however the run ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/harvel-fuzz-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM HUP
export TMPDIR=$scratch

status=0
for target in "${chosen[@]}"; do
  corpus=$HARVEL_BUILD_DIR/corpus/$target
  runs=$HARVEL_BUILD_DIR/runs/$target
  mkdir -p "$corpus" "$runs"
  rm -f "$runs"/fuzz*.log
  seed_dirs=()
  for dir in ${seeds[$target]}; do seed_dirs+=("$HARVEL_ROOT/$dir"); done
  echo "== $target for ${seconds}s (log: $runs/fuzz.log)"
  (cd "$runs" && "$HARVEL_BUILD_DIR/fuzz/fuzz_$target" -max_total_time="$seconds" \
    -max_len="${max_len[$target]}" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$runs/" "$@" "$corpus" "${seed_dirs[@]}" > "$runs/fuzz.log" 2>&1)
  result=$?
  # With -jobs the run itself writes fuzz-<job>.log beside this one.
  logs=("$runs"/fuzz*.log)
  grep -h -E "^#[0-9]+.*DONE|^stat::number_of_executed_units|^stat::peak_rss_mb" "${logs[@]}"
  if [ $result -ne 0 ]; then
    echo "$target stopped with $result:" >&2
    grep -h -E "ERROR|SUMMARY|Test unit written" "${logs[@]}" >&2
    status=1
  fi
done
exit $status
