#!/usr/bin/env bash
# Installs what the browser build needs: Debian's emscripten, Chromium for the browser test,
# and the Debian source packages of the libraries (fetched with apt-get source into $1).
# Safe to run again: it only installs and fetches what is missing.
set -euo pipefail
SRC=${1:?usage: install-web-deps.sh SOURCE_DIR}

PACKAGES=(emscripten chromium dpkg-dev tcl cmake ninja-build nodejs npm nlohmann-json3-dev fonttools pngquant optipng vorbis-tools)
SOURCES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype sqlite3 zlib)
# Folder prefixes that apt-get source unpacks to, in the order of SOURCES.
UNPACKED=(libsdl2-2 libsdl2-image-2 libsdl2-ttf-2 libsdl2-mixer-2 freetype-2 sqlite3-3 zlib-1)

need_root() {  # need_root WHAT: stop with the command to run when we are not root
  [ "$(id -u)" -eq 0 ] && return 0
  echo "the browser build needs $1; run once:" >&2
  echo "  sudo $0 $SRC" >&2
  exit 1
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# nodejs from another repository brings its own npm.
if command -v npm >/dev/null; then
  missing=("${missing[@]/npm/}")
fi
read -r -a missing <<<"${missing[*]}"

need_sources=()
for i in "${!SOURCES[@]}"; do
  compgen -G "$SRC/${UNPACKED[$i]}*/" >/dev/null || need_sources+=("${SOURCES[$i]}")
done

LIST=/etc/apt/sources.list.d/quorbit-deb-src.sources
if [ ${#need_sources[@]} -gt 0 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # The same mirror and suites as the binary packages, for source packages.
  need_root "source package lists (deb-src)"
  src_of=$(grep -l '^URIs:.*debian$' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 || true)
  if [ -n "$src_of" ]; then
    awk 'BEGIN{RS="";ORS="\n\n"} /URIs:.*debian(-security)?\n|URIs:.*debian(-security)?$/ {sub(/Types: deb/,"Types: deb-src"); print}' "$src_of" >"$LIST"
  else
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >"$LIST"
  fi
fi

if [ ${#missing[@]} -gt 0 ] || [ ${#need_sources[@]} -gt 0 ]; then
  [ ${#missing[@]} -gt 0 ] && need_root "these packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$(id -u)" -eq 0 ]; then apt-get update -q; fi
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#need_sources[@]} -gt 0 ]; then
  # apt-get source needs no root, but the package lists above may have needed an update.
  mkdir -p "$SRC"
  for s in "${need_sources[@]}"; do
    # A security update's source may be missing from the mirror: then take the release's.
    (cd "$SRC" && { apt-get source -q "$s" || apt-get source -q "$s/$(. /etc/os-release && echo "$VERSION_CODENAME")"; })
  done
fi
