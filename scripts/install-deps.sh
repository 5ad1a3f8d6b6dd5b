#!/usr/bin/env bash
# Installs the build and test tools on a fresh Debian 12 machine when they are missing.
set -euo pipefail
needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v g++ >/dev/null || needed+=(g++)
command -v make >/dev/null || needed+=(make)
[ -f /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || needed+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || needed+=(libbenchmark-dev)
command -v python3 >/dev/null || needed+=(python3)
# The layout check (scripts/check-format.sh).
command -v clang-format-14 >/dev/null || needed+=(clang-format-14)
# The fuzz targets: clang with libFuzzer's runtime and the sanitizers' (scripts/fuzz.sh).
command -v clang++-14 >/dev/null || needed+=(clang-14)
compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || needed+=(libclang-rt-14-dev)
[ ${#needed[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${needed[@]}"
