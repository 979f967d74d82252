#!/bin/sh
# Runs a test as an unprivileged user when started as root, so permission refusals are real.
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"
fi
exec "$@"
