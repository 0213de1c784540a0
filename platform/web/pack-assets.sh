#!/usr/bin/env bash
# The browser's copy of the generated assets, made smaller for the download: PNGs recompressed
# without loss (optipng), and long clips (the music) as Ogg Vorbis (oggenc), which the game
# finds under the same name. Usage: pack-assets.sh FROM TO
set -euo pipefail
from=$1 to=$2
rm -rf "$to.tmp"
cp -r "$from" "$to.tmp"
rm -f "$to.tmp"/*.stamp
# The pixel files beside the sprites are for a quick start from a local disk; the download keeps
# the smaller PNGs, which the game reads when no pixel file is there.
find "$to.tmp" -name '*.qpx' -delete
if command -v optipng >/dev/null; then
  find "$to.tmp" -name '*.png' -print0 | xargs -0 -r -P "$(nproc)" -n 8 optipng -quiet -o2
else
  echo "pack-assets: optipng missing; PNGs stay as generated" >&2
fi
if command -v oggenc >/dev/null; then
  find "$to.tmp" -name '*.wav' -size +64k -print0 | while IFS= read -r -d '' wav; do
    oggenc -Q -q 3 -o "${wav%.wav}.ogg" "$wav" && rm "$wav"
  done
else
  echo "pack-assets: oggenc missing; clips stay WAV" >&2
fi
rm -rf "$to"
mv "$to.tmp" "$to"
