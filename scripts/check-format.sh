#!/bin/bash
# Fails when a tracked C++ file differs from the committed .clang-format style, naming each one.
# `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
differing=()
while IFS= read -r file; do
    clang-format --dry-run "$file" 2>&1 | grep -q . && differing+=("$file")
done < <(git ls-files '*.cpp' '*.h')
if [ ${#differing[@]} -gt 0 ]; then
    echo "Not in the committed clang-format style: ${differing[*]}" >&2
    exit 1
fi
echo "Every C++ file is in the committed clang-format style."
