#!/usr/bin/python3
"""Checks a revised font with fontTools, independently of the engine.

usage: check_revised_font.py REVISED INSTALLED [--full]

The revised font must load with checksum checking on, every table's
directory checksum must match its bytes, the whole file's word sum must
come to 0xB1B0AFBA through head.checkSumAdjustment, and its record 13
strings (1,0,0,13) and (3,1,0x409,13) must be those of the installed font
(followed by zero bytes where the revised record is longer).
With --full every table is decompiled as well (fonts with real tables).
Exit status 0 when all holds, 1 with a message otherwise, 77 when fontTools
is missing.
"""
import struct
import sys

try:
    from fontTools.ttLib import TTFont
except ImportError:
    print("fontTools is not installed (Debian package python3-fonttools)")
    sys.exit(77)


def word_sum(data):
    padded = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF


def serial_strings(font):
    name = font["name"]
    found = {}
    for record in name.names:
        key = (record.platformID, record.platEncID, record.langID)
        if record.nameID == 13 and key in ((1, 0, 0), (3, 1, 0x409)) and key not in found:
            found[key] = record.toBytes()
    return found


def carries(revised, installed):
    """The revised record keeps its own length: it holds the installed string
    followed by zero bytes when it is longer."""
    if revised is None or len(revised) < len(installed):
        return False
    return revised[:len(installed)] == installed and not any(revised[len(installed):])


def main():
    revised_path, installed_path = sys.argv[1], sys.argv[2]
    with open(revised_path, "rb") as f:
        data = f.read()

    # checkChecksums=2: reading a table whose checksum does not match fails.
    full = "--full" in sys.argv[3:]
    font = TTFont(revised_path, checkChecksums=2)
    problems = []
    if font.sfntVersion != "OTTO":
        problems.append("not a CFF-flavoured font: %r" % font.sfntVersion)
    for tag in font.reader.keys():
        try:
            font.reader[tag]
        except AssertionError as error:
            problems.append(str(error))

    if full:
        try:
            font.ensureDecompiled()
        except Exception as error:  # any table fontTools cannot read
            problems.append("decompiling failed: %s" % error)

    head = font["head"]
    if word_sum(data) != 0xB1B0AFBA:
        problems.append("file word sum is 0x%08X, not 0xB1B0AFBA" % word_sum(data))
    # The adjustment itself: recompute it with the field at zero.
    entry = font.reader.tables["head"]
    zeroed = bytearray(data)
    zeroed[entry.offset + 8:entry.offset + 12] = b"\0\0\0\0"
    expected = (0xB1B0AFBA - word_sum(bytes(zeroed))) & 0xFFFFFFFF
    if head.checkSumAdjustment != expected:
        problems.append("checkSumAdjustment 0x%08X, expected 0x%08X"
                        % (head.checkSumAdjustment, expected))

    installed = TTFont(installed_path)
    want = serial_strings(installed)
    got = serial_strings(font)
    for key in ((1, 0, 0), (3, 1, 0x409)):
        if key not in want:
            problems.append("installed font lacks record 13 %r" % (key,))
        elif not carries(got.get(key), want[key]):
            problems.append("record 13 %r is %r, installed %r" % (key, got.get(key), want[key]))

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
