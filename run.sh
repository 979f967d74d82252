#!/usr/bin/env bash
# Install what is missing, build, and start Velmora in the current directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/prepare.sh"
exec "$root/build/velmora" "$@"
