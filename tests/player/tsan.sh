#!/usr/bin/env bash
# Builds the bulletin-board download tests with ThreadSanitizer in their own
# build folder and runs them: the download worker thread reports to the main
# thread, which polls, cancels and starts downloads meanwhile.
# Usage: tests/player/tsan.sh [build folder] (default build/tsan-player)
set -euo pipefail
exec "$(dirname "$0")/../support/tsan.sh" tovo_download_tests "${1:-build/tsan-player}"
