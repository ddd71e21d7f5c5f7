#!/usr/bin/env bash
# Checks what tools/test does on machines that lack what the tests need, without
# touching this machine: tools/test runs with a PATH of stand-ins only (dpkg-query
# answering from a list of missing packages, id answering a user id, cmake
# recording its arguments, sudo where a case has it, apt-get recording its arguments,
# installing into the list of missing packages or failing as a case says).
#
# Usage: test_command_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $case_name: $*" >&2
  failures=$((failures + 1))
}

# One case: the missing packages, the user id, whether sudo exists, whether cmake
# exists and the status it ends with, and optionally the statuses of apt-get update
# and apt-get install (default 0: they install what is missing); then what
# tools/test must do.
run_case() {
  case_name=$1 missing=$2 uid=$3 with_sudo=$4 with_cmake=$5 cmake_status=$6
  local update_status=${7:-0} install_status=${8:-0}
  local bin="$work/$case_name/bin" log="$work/$case_name/cmake.log"
  local missing_list="$work/$case_name/missing" apt_log="$work/$case_name/apt-get.log"
  rm -rf "$work/$case_name"
  mkdir -p "$bin"
  for tool in bash dirname; do ln -s "$(type -P "$tool")" "$bin/$tool"; done
  printf '%s\n' $missing >"$missing_list"
  cat >"$bin/dpkg-query" <<EOF
#!$(type -P bash)
# dpkg-query -W -f=FORMAT PACKAGE
while read -r p; do [[ -n "\$p" && "\$p" == "\${*: -1}" ]] && exit 1; done <"$missing_list"
printf installed
EOF
  cat >"$bin/apt-get" <<EOF
#!$(type -P bash)
echo "\$*" >>"$apt_log"
case "\$1" in
  update) exit $update_status ;;
  install) ((! $install_status)) && : >"$missing_list"; exit $install_status ;;
esac
exit 64
EOF
  printf '#!%s\necho %s\n' "$(type -P bash)" "$uid" >"$bin/id"
  if [[ "$with_cmake" == yes ]]; then
    printf '#!%s\necho "$*" >>"%s"\nexit %s\n' "$(type -P bash)" "$log" "$cmake_status" >"$bin/cmake"
    for tool in ctest ninja g++; do printf '#!%s\nexit 0\n' "$(type -P bash)" >"$bin/$tool"; done
  fi
  [[ "$with_sudo" == yes ]] && printf '#!%s\nexit 0\n' "$(type -P bash)" >"$bin/sudo"
  chmod +x "$bin"/*
  # '.' in PATH and the project's cmake/ folder in the working directory: a
  # bare `exec cmake` would try that folder.
  (cd "$source_dir" && env -i PATH="$bin:." HOME="$work" "$bin/bash" tools/test --fresh \
    >"$work/$case_name/out" 2>"$work/$case_name/err")
  status=$?
  err="$(cat "$work/$case_name/err")"
  ran_cmake="$(cat "$log" 2>/dev/null || true)"
  ran_apt="$(cat "$apt_log" 2>/dev/null || true)"
}

expect_status() { [[ "$status" == "$1" ]] || fail "exit status $status, expected $1 ($err)"; }
expect_err() { [[ "$err" == *"$1"* ]] || fail "standard error lacks '$1': $err"; }
expect_no_cmake() { [[ -z "$ran_cmake" ]] || fail "cmake ran: $ran_cmake"; }
expect_workflow() {
  [[ "$ran_cmake" == "--workflow --preset test --fresh" ]] || fail "cmake ran with '$ran_cmake'"
}

# Not root, GoogleTest missing, no sudo: stops before building, says how to
# install without sudo.
run_case no_sudo "libgtest-dev valgrind" 1000 no yes 0
expect_status 3
expect_err "missing: libgtest-dev"
expect_err "su -c 'apt-get install libgtest-dev valgrind'"
expect_no_cmake

# The same with sudo: the advice uses it.
run_case with_sudo "cmake ninja-build" 1000 yes yes 0
expect_status 3
expect_err "missing: cmake ninja-build"
expect_err "sudo apt-get install cmake ninja-build"
expect_no_cmake

# Only optional packages missing: named, and the tests run.
run_case optional_only "valgrind make" 1000 no yes 0
expect_status 0
expect_err "optional Debian packages valgrind make"
expect_workflow

# Nothing missing: the workflow runs and its status is the command's status.
run_case complete "" 1000 no yes 7
expect_status 7
expect_workflow

# The packages say installed but there is no cmake on PATH, only the project's
# cmake/ folder through '.': a clear message and status 3, not "Is a directory".
run_case no_cmake_command "" 1000 no no 0
expect_status 3
expect_err "'cmake' is not installed"
[[ "$err" != *"Is a directory"* ]] || fail "tried to run the cmake/ folder: $err"

# Root installs what is missing, then runs the tests.
run_case root_installs "libgtest-dev valgrind" 0 no yes 0
expect_status 0
[[ "$ran_apt" == $'update\ninstall -y --no-install-recommends libgtest-dev valgrind' ]] ||
  fail "apt-get ran as: $ran_apt"
expect_workflow

# apt-get fails (its own status is 100): a package the tests need is still
# missing, so the README's status 3, with apt-get's status named.
run_case root_install_fails "libgtest-dev valgrind" 0 no yes 0 0 100
expect_status 3
expect_err "apt-get failed (exit status 100)"
expect_err "still missing: libgtest-dev"
expect_no_cmake

run_case root_update_fails "cmake" 0 no yes 0 100 0
expect_status 3
expect_err "apt-get failed (exit status 100)"
[[ "$ran_apt" == update ]] || fail "apt-get ran as: $ran_apt"
expect_no_cmake

# Only optional packages could not be installed: named, and the tests run.
run_case root_optional_install_fails "valgrind make" 0 no yes 5 0 100
expect_status 5
expect_err "going on without the optional Debian packages valgrind make"
expect_workflow

if ((failures)); then
  echo "tools/test checks: $failures failed" >&2
  exit 1
fi
echo "tools/test checks: all cases passed"
