#!/usr/bin/env bash
# Installs on a fresh Debian 12 machine what is missing of the tools one use needs:
#   scripts/install-deps.sh build   cmake, g++ and make: the simulator alone (scripts/run.sh)
#   scripts/install-deps.sh tests   the build tools, GoogleTest, clang-format 14 and clang 14 (scripts/test.sh)
#   scripts/install-deps.sh fuzz    clang 14 with the run-time of libFuzzer and the sanitizers (scripts/fuzz.sh)
# Several uses may be named at once; nothing is installed for a use that is not named.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 build|tests|fuzz..." >&2; exit 2; }
needed=()

need_build_tools() {
  command -v cmake >/dev/null || needed+=(cmake)
  command -v g++ >/dev/null || needed+=(g++)
  command -v make >/dev/null || needed+=(make)
}

need_test_libraries() {
  [ -f /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev)
  [ -f /usr/include/gmock/gmock.h ] || needed+=(libgmock-dev)
  # The layout check (scripts/check-format.sh).
  command -v clang-format-14 >/dev/null || needed+=(clang-format-14)
  # The check of the MSC log's caches reads declarations as clang does (scripts/static-variables.sh).
  command -v clang++-14 >/dev/null || needed+=(clang-14)
}

need_fuzz_toolchain() {
  command -v clang++-14 >/dev/null || needed+=(clang-14)
  compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
    needed+=(libclang-rt-14-dev)
}

for use in "$@"; do
  case $use in
    build) need_build_tools ;;
    tests) need_build_tools; need_test_libraries ;;
    fuzz) need_build_tools; need_fuzz_toolchain ;;
    *) echo "$0: unknown use '$use' (build, tests or fuzz)" >&2; exit 2 ;;
  esac
done
[ ${#needed[@]} -eq 0 ] && exit 0
# A package named twice is installed once.
mapfile -t needed < <(printf '%s\n' "${needed[@]}" | sort -u)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# A fresh machine has no package lists yet.
$sudo apt-get update
# Through env, so that the setting passes sudo, which starts its command with a clean environment.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${needed[@]}"
