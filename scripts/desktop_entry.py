#!/usr/bin/python3
"""Writes Ostrane's desktop entry to standard output, with an Exec line that starts the installed
program whatever its path holds: quotes, dollar signs, backslashes, percent signs and spaces are
escaped as desktop entries require. A path that is not UTF-8, which a desktop entry cannot hold, is
reached through the data folder the desktop itself finds the entry in.

Usage: desktop_entry.py TEMPLATE PROGRAM   (PROGRAM is $XDG_DATA_HOME/ostrane/ostrane, or
$HOME/.local/share/ostrane/ostrane when XDG_DATA_HOME is not set)
"""

import os
import sys


def quoted_argument(text):
    """One argument of an Exec line: inside double quotes, these four are escaped."""
    return '"' + "".join("\\" + c if c in '"`$\\' else c for c in text) + '"'


def exec_value(arguments):
    """The Exec value as a desktop entry string: backslashes and control characters escaped, and
    percent signs doubled so that none is taken for a field code."""
    line = " ".join(arguments)
    for character, escaped in (("\\", "\\\\"), ("\n", "\\n"), ("\t", "\\t"), ("\r", "\\r")):
        line = line.replace(character, escaped)
    return line.replace("%", "%%")


def main():
    template, program = sys.argv[1], os.fsencode(sys.argv[2])
    try:
        arguments = [quoted_argument(program.decode("utf-8"))]
    except UnicodeDecodeError:
        script = 'exec "${XDG_DATA_HOME:-$HOME/.local/share}/ostrane/ostrane"'
        arguments = ["sh", "-c", quoted_argument(script)]
    with open(template, encoding="utf-8") as f:
        entry = f.read()
    sys.stdout.write(entry.replace('Exec="@EXEC@"', "Exec=" + exec_value(arguments)))


if __name__ == "__main__":
    main()
