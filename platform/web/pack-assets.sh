#!/usr/bin/env bash
# The browser's copy of the generated assets, made smaller for the download: PNGs recompressed
# without loss (optipng), and long clips (the music) as Ogg Vorbis (oggenc), which the game
# finds under the same name. The application icons are the page's (manifest, favicon), not the
# game's: they go to ICONS, beside the page, and stay out of the download's pack.
# Usage: pack-assets.sh FROM TO ICONS
set -euo pipefail
from=$1 to=$2 icons=$3
rm -rf "$to.tmp" "$icons.tmp"
cp -r "$from" "$to.tmp"
rm -f "$to.tmp"/*.stamp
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
if [ ! -d "$to.tmp/Resources/AppIcon" ]; then
  echo "pack-assets: $from has no Resources/AppIcon (the asset generator draws it)" >&2
  exit 1
fi
mv "$to.tmp/Resources/AppIcon" "$icons.tmp"
rm -rf "$to" "$icons"
mv "$to.tmp" "$to"
mv "$icons.tmp" "$icons"
