#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent and
# quiet when everything is present; the one place that lists packages.
set -euo pipefail

PACKAGES=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config lld
  # runtime libraries
  liblua5.1-0-dev libtolua++5.1-dev lua-socket-dev
  lua-socket
  libglfw3-dev libxrandr-dev libglew-dev libopenal-dev
  libcurl4-openssl-dev libwebsockets-dev libssl-dev
  zlib1g-dev libminizip-dev
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev
  libvorbis-dev libmpg123-dev libsndfile1-dev
  libchipmunk-dev libbullet-dev librecast-dev libpolyclipping-dev
  libtinyxml2-dev librapidxml-dev rapidjson-dev libexpat1-dev
  libflatbuffers-dev flatbuffers-compiler
  libprotobuf-dev protobuf-compiler
  libxxhash-dev libtinyobjloader-dev uthash-dev libcgal-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev libmp3lame-dev
  xvfb xauth fonts-dejavu-core xdotool
  # make fuzz (libFuzzer and the sanitizer runtimes)
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
