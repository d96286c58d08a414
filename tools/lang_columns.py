#!/usr/bin/env python3
"""Copies language columns from one copy of the message catalogue into another, by message name.

Two people translating different languages of data/lang/messages.tsv touch every row, so a line
merge conflicts everywhere; this takes the named columns of --source and writes them into
--target, leaving every other column, the comments, the header and the row order of the target
as they are. A message of the target that the source lacks keeps its cells.

  tools/lang_columns.py --source other/messages.tsv --target data/lang/messages.tsv \\
      --columns el,hu,pl,cs,hr,ru,bg,et,lv,lt,tr,ja,ko,zh-Hans,zh-Hant
"""

import argparse
import sys


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def rows(lines):
    """(header, {name: fields}) of a catalogue's lines."""
    header, table = None, {}
    for line in lines:
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if header is None:
            header = fields
        else:
            table[fields[0]] = fields
    return header, table


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--target", required=True)
    parser.add_argument("--columns", required=True, help="comma-separated column names, e.g. da,nl")
    args = parser.parse_args()

    source_header, source = rows(read(args.source))
    lines = read(args.target)
    header, _ = rows(lines)
    columns = args.columns.split(",")
    for column in columns:
        if column == "name" or column == "en" or column not in header or column not in source_header:
            print("lang_columns: %r is not a language column of both files" % column, file=sys.stderr)
            return 1

    seen_header = False
    copied = 0
    for k, line in enumerate(lines):
        if not line.strip() or line.startswith("#"):
            continue
        if not seen_header:
            seen_header = True
            continue
        fields = line.split("\t")
        other = source.get(fields[0])
        if other is None:
            continue
        original = len(fields)
        fields += [""] * (len(header) - len(fields))
        for column in columns:
            i, j = header.index(column), source_header.index(column)
            fields[i] = other[j] if j < len(other) else ""
        while len(fields) > original and fields[-1] == "":
            fields.pop()
        lines[k] = "\t".join(fields)
        copied += 1

    with open(args.target, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print("lang_columns: %d messages, columns %s" % (copied, ",".join(columns)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
