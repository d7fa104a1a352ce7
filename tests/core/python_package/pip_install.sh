#!/usr/bin/env bash
# pip install of the staged package into a fresh virtual environment (offline: the system's
# setuptools, no build isolation), then the README's Python example run from elsewhere with it.
#   pip_install.sh PYTHON STAGE VENV README
set -euo pipefail
python=$1 stage=$2 venv=$3 readme=$4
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
example=$(dirname "$venv")/readme_example.py
"$venv/bin/python" "$(dirname "$0")/readme_blocks.py" "$readme" python >"$example"
cd "$(dirname "$venv")"
env -u PYTHONPATH "$venv/bin/python" "$example"
