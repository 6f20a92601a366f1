#!/bin/sh
# The checksum program (app/bit_identity.cpp) built for the desktop and for
# the browser must print the same lines:
#
#   bit_identity.sh DESKTOP_PROGRAM SOURCE_DIR WEB_BUILD_DIR
#
# Builds the browser's twin with the web preset's settings in a folder of its
# own (ccache shares its compiles with the browser build's) and runs it under
# node. Without emcc or node it skips (exit 77), except under CI (CI=true),
# where a check that cannot run is a failure.
set -eu
desktop=$1 src=$2 web=$3
missing=""
for tool in emcc node cmake; do
  command -v "$tool" >/dev/null 2>&1 || missing="$tool"
done
if [ -n "$missing" ]; then
  echo "bit identity: $missing is not installed (scripts/setup web installs it)"
  [ "${CI:-}" = "true" ] && exit 1
  echo "bit identity: skipped"
  exit 77
fi
# emcc's JavaScript optimiser needs Debian's node modules.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$web"
if [ ! -f "$web/CMakeCache.txt" ]; then
  (cd "$src" && cmake --preset web -B "$web" >"$web/configure.log" 2>&1) || { tail -n 30 "$web/configure.log"; exit 1; }
fi
cmake --build "$web" --target twotone_bit_identity -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$web/build.log" 2>&1 ||
  { tail -n 30 "$web/build.log"; exit 1; }
"$desktop" "$src/content" >"$web/desktop.txt" &
desktop_run=$!
node "$web/twotone_bit_identity.js" "$src/content" >"$web/browser.txt"
wait "$desktop_run"
if ! diff "$web/desktop.txt" "$web/browser.txt"; then
  echo "bit identity: the desktop's lines (<) and the browser's (>) differ"
  exit 1
fi
cat "$web/desktop.txt"
echo "bit identity: the desktop and the browser agree on every line"
