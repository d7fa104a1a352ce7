"""Prints the README's example in one language: the first fenced block of that language in the
section "Use it from your language", so that the test command runs what the README shows."""

import re
import sys

readme, language = sys.argv[1], sys.argv[2]
text = open(readme, encoding="utf-8").read()
section = re.search(r"^## Use it from your language\n(.*?)(?=^## )", text + "\n## ", re.S | re.M)
if not section:
    sys.exit(f"{readme}: no section 'Use it from your language'")
block = re.search(rf"^```{re.escape(language)}\n(.*?)^```", section.group(1), re.S | re.M)
if not block:
    sys.exit(f"{readme}: no ```{language} block in 'Use it from your language'")
sys.stdout.write(block.group(1))
