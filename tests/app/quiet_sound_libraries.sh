#!/bin/sh
# Without a sound card the game says so once, and the sound libraries' own
# error lines (ALSA's "ALSA lib ...", OpenAL's "AL lib: ...") stay out of the
# terminal. With a card, nothing about sound is printed at all.
# Usage: quiet_sound_libraries.sh TWOTONE SCRATCH_DIR
set -eu
game="$1"
dir="$2"
mkdir -p "$dir"
out=$("$game" --headless --sound --frames 1 --quiet --prefs "$dir/sound-prefs.json" 2>&1)
printf '%s\n' "$out"
if printf '%s\n' "$out" | grep -q 'ALSA lib\|AL lib'; then
  echo "the sound libraries printed their own lines" >&2
  exit 1
fi
said=$(printf '%s\n' "$out" | grep -c 'sound device' || true)
if [ "$said" -gt 1 ]; then
  echo "the missing sound device was reported $said times" >&2
  exit 1
fi
