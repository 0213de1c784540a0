#!/usr/bin/env bash
# The browser's copy of the generated assets, made smaller for the download: PNGs reduced to a
# palette where that keeps them at high quality (pngquant, 90-100: by eye the same, 30 % less),
# then recompressed without loss (optipng), and every clip but the shortest clicks as Ogg Vorbis (oggenc), which the game
# finds under the same name. The application icons are the page's (manifest, favicon), not the
# game's: they go to ICONS, beside the page, and stay out of the download's pack.
# Usage: pack-assets.sh FROM TO ICONS
set -euo pipefail
from=$1 to=$2 icons=$3
rm -rf "$to.tmp" "$icons.tmp"
cp -r "$from" "$to.tmp"
rm -f "$to.tmp"/*.stamp
# The pixel files beside the sprites are for a quick start from a local disk; the download keeps
# the smaller PNGs, which the game reads when no pixel file is there.
find "$to.tmp" -name '*.qpx' -delete
if command -v pngquant >/dev/null; then
  find "$to.tmp" -name '*.png' -print0 |
    xargs -0 -r -P "$(nproc)" -n 8 pngquant --quality=90-100 --speed 1 --skip-if-larger --strip --force --ext .png ||
    [ $? -eq 123 ]  # a picture it cannot keep at that quality stays as it is (exit 99 for that file)
else
  echo "pack-assets: pngquant missing; PNGs keep every colour" >&2
fi
if command -v optipng >/dev/null; then
  find "$to.tmp" -name '*.png' -print0 | xargs -0 -r -P "$(nproc)" -n 8 optipng -quiet -o2
else
  echo "pack-assets: optipng missing; PNGs stay as generated" >&2
fi
if command -v oggenc >/dev/null; then
  find "$to.tmp" -name '*.wav' -size +8k -print0 | while IFS= read -r -d '' wav; do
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
