#!/usr/bin/env bash
# Fails when a C++ source of the repository is not as clang-format (.clang-format) writes it.
# Usage: scripts/check-format.sh        (make format applies the formatting)
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror
echo "check-format: $(git ls-files '*.cpp' '*.h' | wc -l) files formatted"
