#!/usr/bin/env python3
"""Builds the compiled language table from the message catalogue and the code-point table.

Inputs (UTF-8, tab-separated, '#' starts a comment line):
  data/lang/codepage.tsv  one row per character: U+XXXX, its code in font set 1 and in
                          font set 2 (two hex digits or '-'), a name.
  data/lang/messages.tsv  a header row naming the columns (name, then the 27 languages),
                          then one row per message: its C name, the English text and the
                          other languages' texts. A cell holding exactly '=' means "the
                          English text, on purpose" (names, units, numbers); an empty
                          cell (or a missing trailing column) also falls back to English,
                          but --complete rejects it (en-U is exempt: it is derived).
                          Escapes in the texts: \\n, \\t, \\r, \\\\ and \\xHH.
Outputs, written only when their contents change:
  lang_messages.h         extern declarations of every message and of the tables.
  lang_table.cpp          the texts (identical encodings share storage), the messages,
                          Unicode_Table_Hex and the two fonts' 8-bit character maps.
Languages 0..21 are encoded in their font set's code page (ended by three zero bytes, so
that they also end when read as UTF-16), 22..26 in UTF-16BE; language 26
is the English text widened unless the catalogue gives it. Any fault in the inputs (a
character that the language's code page lacks, a duplicate or malformed name, a bad
escape, a code used twice, a translation whose printf conversions or \\x03 line separators
differ from the English text's) is reported with file and line, and the generator fails.
"""

import argparse
import keyword
import os
import re
import sys

LANGUAGES = [
    # (column, font set) in LANGUAGE order; font sets 0 and 1 are 8-bit, 2 and 3 wide.
    ("en", 0), ("da", 0), ("nl", 0), ("fi", 0), ("fr", 0), ("de", 0), ("el", 0),
    ("hu", 0), ("it", 0), ("no", 0), ("pl", 0), ("pt", 0), ("es", 0), ("sv", 0),
    ("cs", 0), ("hr", 1), ("ru", 1), ("bg", 1), ("et", 0), ("lv", 0), ("lt", 0),
    ("tr", 0), ("ja", 2), ("ko", 3), ("zh-Hans", 3), ("zh-Hant", 3), ("en-U", 3),
]
NUM_LANGUAGES = len(LANGUAGES)
FIRST_WIDE = 22
DERIVED_LANGUAGES = {"en-U"}  # given the English text widened when the catalogue leaves it empty
SAME_AS_ENGLISH = "="
# A printf conversion: flags, width, precision, length and the conversion letter (or %%).
CONVERSION = re.compile(r"%[-+ #0]*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGcsp%]")
CONTROL_CODES = {0x03, 0x09, 0x0A, 0x0D}
CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq NULL TRUE FALSE""".split())
# Names the program's own headers already use; a message of the same name would clash.
RESERVED_NAMES = {"Unicode_Table_Hex", "LANGUAGE", "FONT_SET", "ARRAY_OF_STRING_PTRS"}


class InputError(Exception):
    pass


def data_lines(path):
    """Yields (line number, fields) for every non-comment, non-blank line."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n").rstrip("\r")
            if not line.strip() or line.startswith("#"):
                continue
            yield number, line.split("\t")


def read_codepage(path):
    """Returns the rows [(code point, [set1 code, set2 code])] in file order."""
    rows = []
    seen = {}
    for number, fields in data_lines(path):
        where = "%s:%d" % (path, number)
        if len(fields) < 3:
            raise InputError("%s: expected 'U+XXXX<TAB>set1<TAB>set2<TAB>name'" % where)
        m = re.fullmatch(r"U\+([0-9A-Fa-f]{4})", fields[0])
        if not m:
            raise InputError("%s: bad code point %r" % (where, fields[0]))
        cp = int(m.group(1), 16)
        if cp in seen:
            raise InputError("%s: U+%04X already given on line %d" % (where, cp, seen[cp]))
        if cp == 0 or 0xD800 <= cp <= 0xDFFF or 0xFDD0 <= cp <= 0xFDFF:
            raise InputError("%s: U+%04X cannot stand in a code page" % (where, cp))
        seen[cp] = number
        codes = []
        for text in fields[1:3]:
            if text == "-":
                codes.append(0)
                continue
            if not re.fullmatch(r"[0-9A-Fa-f]{2}", text):
                raise InputError("%s: bad code %r (two hex digits or '-')" % (where, text))
            code = int(text, 16)
            if code == 0:
                raise InputError("%s: code 00 ends a text and cannot be a character" % where)
            if (code in CONTROL_CODES or cp in CONTROL_CODES) and code != cp:
                raise InputError("%s: the control codes 03, 09, 0A, 0D stand only for themselves" % where)
            codes.append(code)
        rows.append((cp, codes))
    return rows


def code_maps(rows):
    """Per font set: the encoder {code point: code} and the decoder [256] (first row wins)."""
    encoders = [{}, {}]
    decoders = [[0] * 256, [0] * 256]
    for cp, codes in rows:
        for s in (0, 1):
            code = codes[s]
            if code:
                encoders[s][cp] = code
                if decoders[s][code] == 0:
                    decoders[s][code] = cp
    return encoders, decoders


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        nxt = text[i + 1:i + 2]
        if nxt in ("n", "t", "r", "\\"):
            out.append({"n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[nxt])
            i += 2
        elif nxt == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", text[i + 2:i + 4] or ""):
            out.append(chr(int(text[i + 2:i + 4], 16)))
            i += 4
        else:
            raise InputError("%s: bad escape in %r (use \\n, \\t, \\r, \\\\ or \\xHH)" % (where, text))
    result = "".join(out)
    if "\0" in result:
        raise InputError("%s: a text cannot contain NUL" % where)
    return result


def conversions(text):
    return CONVERSION.findall(text)


def check_translation(where, name, column, english, text):
    """A translation must take the same printf arguments and have as many lines as English."""
    if conversions(text) != conversions(english):
        raise InputError("%s: message %s, language %s: printf conversions %s differ from the English %s"
                         % (where, name, column, " ".join(conversions(text)) or "(none)",
                            " ".join(conversions(english)) or "(none)"))
    if text.count("\x03") != english.count("\x03"):
        raise InputError("%s: message %s, language %s: %d line separators (\\x03), the English text has %d"
                         % (where, name, column, text.count("\x03"), english.count("\x03")))


def read_catalogue(path, complete=False):
    """Returns [(line, name, [text or None per language])]; with complete, every language
    other than the derived ones must give a text (or '=' for the English one)."""
    messages = []
    names = {}
    header = None
    for number, fields in data_lines(path):
        where = "%s:%d" % (path, number)
        if header is None:
            expected = ["name"] + [column for column, _ in LANGUAGES]
            if fields != expected:
                raise InputError("%s: the header must be: %s" % (where, " ".join(expected)))
            header = fields
            continue
        if len(fields) > len(header):
            raise InputError("%s: %d columns, the header has %d" % (where, len(fields), len(header)))
        name = fields[0]
        if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", name) or name in CPP_KEYWORDS \
                or keyword.iskeyword(name) or name in RESERVED_NAMES:
            raise InputError("%s: %r is not a usable message name" % (where, name))
        if name in names:
            raise InputError("%s: message %s already defined on line %d" % (where, name, names[name]))
        if len(fields) < 2:
            raise InputError("%s: message %s has no English column" % (where, name))
        names[name] = number
        texts = [None] * NUM_LANGUAGES
        for index, raw in enumerate(fields[1:]):
            if index == 0 or (raw != "" and raw != SAME_AS_ENGLISH):
                texts[index] = unescape(raw, where)
            if index > 0 and texts[index] is not None:
                check_translation(where, name, LANGUAGES[index][0], texts[0], texts[index])
        if complete:
            cells = fields[2:] + [""] * (NUM_LANGUAGES - len(fields) + 1)
            for (column, _), raw in zip(LANGUAGES[1:], cells):
                if raw == "" and column not in DERIVED_LANGUAGES:
                    raise InputError("%s: message %s has no text in language %s (write '=' to keep the English text)"
                                     % (where, name, column))
        messages.append((number, name, texts))
    if header is None:
        raise InputError("%s: no header row" % path)
    return messages


def encode(path, number, name, texts, encoders):
    """The 27 encoded byte strings of one message, terminators included."""
    english = texts[0]
    result = []
    for language, (column, font_set) in enumerate(LANGUAGES):
        text = texts[language] if texts[language] is not None else english
        if language < FIRST_WIDE:
            out = bytearray()
            for ch in text:
                code = encoders[font_set].get(ord(ch))
                if code is None:
                    raise InputError("%s:%d: message %s, language %s: U+%04X %r is not in code page %d"
                                     % (path, number, name, column, ord(ch), ch, font_set + 1))
                out.append(code)
            # Three zero bytes: read as UTF-16, as it is while the language mode is still
            # catching up with a change of the setting, the text still ends in its storage.
            result.append(bytes(out) + b"\0\0\0")
        else:
            for ch in text:
                if 0xFDD0 <= ord(ch) <= 0xFDFF:
                    raise InputError("%s:%d: message %s, language %s: U+%04X is a marker unit"
                                     % (path, number, name, column, ord(ch)))
            result.append(text.encode("utf-16-be") + b"\0\0")
    return result


def c_literal(data):
    """A C string literal holding data; the compiler adds one NUL, so data's last is dropped."""
    body = data[:-1]
    parts = []
    for b in body:
        c = chr(b)
        if 0x20 <= b < 0x7F and c not in "\"\\?":
            parts.append(c)
        else:
            parts.append("\\%03o" % b)
    return '"' + "".join(parts) + '"'


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def generate(catalogue, codepage, out_dir, complete=False):
    rows = read_codepage(codepage)
    encoders, decoders = code_maps(rows)
    messages = read_catalogue(catalogue, complete)

    pool = {}  # encoded bytes -> symbol, so identical texts share storage
    pool_order = []
    tables = []
    for number, name, texts in messages:
        symbols = []
        for data in encode(catalogue, number, name, texts, encoders):
            if data not in pool:
                pool[data] = "s_t%d" % len(pool)
                pool_order.append(data)
            symbols.append(pool[data])
        tables.append((name, symbols))

    banner = "// Generated by tools/gen_lang.py from data/lang/messages.tsv and data/lang/codepage.tsv.\n" \
             "// Do not edit: change the catalogue and rebuild.\n"
    header = [banner, "#pragma once\n\n#include \"util/language.h\"\n\n"]
    header.append("// Number of messages in the catalogue.\ninline constexpr U32 LANG_u32MessageCount = %d;\n\n"
                  % len(tables))
    header.append("// Every message, in catalogue order.\nextern const char* const* const g_appcLanguageMessages[%d];\n\n"
                  % max(1, len(tables)))
    for name, _ in tables:
        header.append("extern const ARRAY_OF_STRING_PTRS %s;\n" % name)

    source = [banner, "#include \"lang_messages.h\"\n\n"]
    for data in pool_order:
        source.append("static const char %s[%d] = %s;\n" % (pool[data], len(data), c_literal(data)))
    source.append("\n")
    for name, symbols in tables:
        source.append("const ARRAY_OF_STRING_PTRS %s = {%s};\n" % (name, ", ".join(symbols)))
    source.append("\nconst char* const* const g_appcLanguageMessages[%d] = {\n" % max(1, len(tables)))
    for name, _ in tables:
        source.append("    %s,\n" % name)
    if not tables:
        source.append("    nullptr,\n")
    source.append("};\n\n")
    source.append("const UNICODE_TABLE_ROW Unicode_Table_Hex[%d] = {\n" % len(rows))
    for cp, codes in rows:
        source.append("    {0x%04X, {0x%02X, 0x%02X}},\n" % (cp, codes[0], codes[1]))
    source.append("};\nconst U32 g_u32UnicodeTableRows = %d;\n\n" % len(rows))
    source.append("const U16 g_au16FontSetCharMap[2][256] = {\n")
    for s in (0, 1):
        source.append("    {\n")
        for base in range(0, 256, 8):
            source.append("        " + " ".join("0x%04X," % decoders[s][base + i] for i in range(8)) + "\n")
        source.append("    },\n")
    source.append("};\n")

    os.makedirs(out_dir, exist_ok=True)
    write_if_changed(os.path.join(out_dir, "lang_messages.h"), "".join(header))
    write_if_changed(os.path.join(out_dir, "lang_table.cpp"), "".join(source))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--catalogue", required=True)
    parser.add_argument("--codepage", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--complete", action="store_true",
                        help="fail when a message lacks a text in a language ('=' keeps English)")
    args = parser.parse_args()
    try:
        generate(args.catalogue, args.codepage, args.out_dir, args.complete)
    except (InputError, UnicodeDecodeError, OSError) as error:
        print("gen_lang: error: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
