#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: asks apt only for what is missing, and refreshes the package
# lists only when something is.
set -euo pipefail

packages=(
  # toolchain (clang-format for make format)
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev curl
  # tests and benchmarks (python3 runs the layering check; locales lets a
  # test build a locale with a decimal comma)
  libgtest-dev libgmock-dev libbenchmark-dev python3 locales
  # Lua VM and the C modules linked into it
  libluajit-5.1-dev lua-cjson-dev lua-lpeg-dev lua-socket-dev
  # messages, crypto, storage, HTTP
  libprotobuf-dev protobuf-compiler libssl-dev libsqlcipher-dev
  libcurl4-openssl-dev libcpp-httplib-dev libstb-dev
  # documents, formatting, networking, physics
  libyaml-cpp-dev nlohmann-json3-dev libfmt-dev libboost-dev libbullet-dev
  # regular expressions
  libpcre2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
