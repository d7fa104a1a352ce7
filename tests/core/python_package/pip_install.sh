#!/usr/bin/env bash
# pip install of the staged package into a fresh virtual environment (offline: the system's
# setuptools, no build isolation), then every Python example of README.md and docs/*.md run with
# it, each from a folder of its own holding the pictures the pages describe.
#   pip_install.sh PYTHON STAGE VENV SOURCE
set -euo pipefail
python=$1 stage=$2 venv=$3 source=$4
examples=$(dirname "$0")/../docs/doc_examples.py
rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install --quiet --no-build-isolation --no-index --no-deps "$stage"
# The installed package carries its own library.
"$venv/bin/python" - <<'PY'
import pathlib, tamblin
here = pathlib.Path(tamblin.__file__).parent
assert "site-packages" in str(here), here
assert any(here.glob("*tamblin_recognition*")), list(here.iterdir())
PY
work=$(dirname "$venv")/examples
rm -rf "$work"
"$python" "$examples" --root "$source" extract "$work/code" python
failed=()
for example in "$work"/code/*.py; do
  name=$(basename "$example" .py)
  "$python" "$examples" fixtures "$work/run/$name"
  echo "--- $name"
  (cd "$work/run/$name" && env -u PYTHONPATH "$venv/bin/python" "$example") || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED examples: ${failed[*]}"
  exit 1
fi
