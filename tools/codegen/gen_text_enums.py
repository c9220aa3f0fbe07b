#!/usr/bin/env python3
"""Writes game/text/text_enums.h and text_enums.cpp from tools/codegen/text_enums.txt.

The list has the form of data_enums.txt (read with the same reader). Every enumeration becomes an
`enum class` in namespace Infos with an EnumEntries overload, so the text tables read their keys by name.
Run by hand after editing the list; the output is committed.
"""
import pathlib
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
from gen_data_enums import read_enums, write  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE = ROOT / "tools" / "codegen" / "text_enums.txt"
HEADER = ROOT / "game" / "text" / "text_enums.h"
SOURCE_CPP = ROOT / "game" / "text" / "text_enums.cpp"


if __name__ == "__main__":
    write(read_enums(SOURCE), pathlib.Path(__file__).name, SOURCE, HEADER, SOURCE_CPP)
