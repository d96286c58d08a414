#!/usr/bin/env python3
"""Lists every data-store id the program names in src/system/fourcharid.h.

Reads the lines "inline constexpr FOURCHARID FCID_<name> = FOURCHARID_MAKE("<id>");" and
writes fcid_defined.inc: one "FOURCHARID_MAKE("<id>")," per distinct id, sorted by text, for
the settings registry's table of defined ids. The output is rewritten only when its
contents change. An id that is not four printable characters fails the step.
"""

import argparse
import os
import re
import sys

LINE = re.compile(r'^\s*inline\s+constexpr\s+FOURCHARID\s+FCID_\w+\s*=\s*FOURCHARID_MAKE\("([^"]*)"\)\s*;')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    ids = set()
    with open(args.header, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = LINE.match(line)
            if not m:
                continue
            text = m.group(1)
            if len(text) != 4 or not all(0x20 < ord(c) < 0x7F and c not in '"\\' for c in text):
                sys.exit(f"{args.header}:{number}: id {text!r} is not four printable characters")
            ids.add(text)
    body = "// Generated from src/system/fourcharid.h by tools/gen_fcids.py; do not edit.\n"
    body += "".join(f'FOURCHARID_MAKE("{text}"),\n' for text in sorted(ids))
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    try:
        with open(args.out, encoding="utf-8") as f:
            if f.read() == body:
                return
    except OSError:
        pass
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(body)


if __name__ == "__main__":
    main()
