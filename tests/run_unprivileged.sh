#!/bin/sh
# Runs a test as an unprivileged user when started as root, so permission refusals are real.
# The test runs from a copy in a fresh folder: the build tree may sit where that user cannot reach
# (a clone under /root, say).
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
test_binary=$1
shift
folder=$(mktemp -d "${TMPDIR:-/tmp}/velmora-unprivileged.XXXXXX") || exit 1
cp "$test_binary" "$folder/" || exit 1
chmod 755 "$folder" "$folder/$(basename "$test_binary")"
cd "$folder" || exit 1
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$folder" "./$(basename "$test_binary")" "$@"
status=$?
cd / && rm -rf "$folder"
exit $status
