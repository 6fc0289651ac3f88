#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop sees of it: the
# executable, the icons, a valid desktop entry, and that entry as the handler of "tarvello:"
# links for the freedesktop tools (xdg-mime) and for GIO (what `gio open` uses).
# Usage: check_install.sh <build folder> <application identifier>. Exit 77: a tool is missing.
set -euo pipefail
build=$1
id=$2
for tool in desktop-file-validate update-desktop-database xdg-mime gio; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/$id.desktop
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -x $prefix/bin/tarvello-desktop ]] || fail "no executable"
for size in 32x32 128x128 256x256; do
  [[ -f $prefix/share/icons/hicolor/$size/apps/$id.png ]] || fail "no $size icon"
done
[[ -f $entry ]] || fail "no desktop entry at $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
grep -qxF "Exec=$prefix/bin/tarvello-desktop %u" "$entry" || fail "Exec does not name the installed executable with %u"
grep -qxF "MimeType=x-scheme-handler/tarvello;" "$entry" || fail "the entry does not handle tarvello: links"
grep -qxF "Icon=$id" "$entry" || fail "the icon is not the application identifier"
# The install refreshed the desktop database of the prefix.
grep -q "x-scheme-handler/tarvello=$id.desktop" "$prefix/share/applications/mimeinfo.cache" || fail "mimeinfo.cache does not list the entry"

# A desktop session that knows only this prefix.
export XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_DATA_DIRS=$prefix/share XDG_CONFIG_DIRS=$root/etc
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
answer=$(xdg-mime query default x-scheme-handler/tarvello)
[[ $answer == "$id.desktop" ]] || fail "xdg-mime names '$answer' as the handler"
# Read whole before matching: `grep -q` stops reading at its first match, and under pipefail the
# writer's broken pipe would fail the check.
handlers=$(gio mime x-scheme-handler/tarvello)
grep -qF "$id.desktop" <<<"$handlers" || fail "GIO does not know the handler: $handlers"
echo "installed and registered: $entry"
