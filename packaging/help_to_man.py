#!/usr/bin/env python3
"""Makes a man page (roff) of a program's --help text, at build time.

    help_to_man.py PROGRAM SUMMARY VERSION OUTPUT

The text's first line, "Usage: PROGRAM ...", becomes the SYNOPSIS and what follows the
DESCRIPTION. A line "Heading:" alone, or "Heading: text" (a capital, at most three words),
starts a section of that name. Indented lines keep their layout, as the command and option
tables and the examples need; the others are filled as prose. Every character of the text is
kept: backslashes and lines that roff would take for requests are escaped.
"""

import os
import re
import subprocess
import sys

HEADING = re.compile(r"([A-Z][a-z]*(?: [a-z]+){0,2}):(?: (.*))?")


def escape(line):
    line = line.replace("\\", "\\e")
    return "\\&" + line if line.startswith((".", "'")) else line


def to_roff(name, summary, version, help_text):
    lines = help_text.splitlines()
    if not lines or not lines[0].startswith("Usage: "):
        raise SystemExit(f"help_to_man.py: {name} --help does not begin with 'Usage: '")
    usage = lines[0][len("Usage: "):]
    out = [
        f'.TH {name.upper()} 1 "" "{name} {version}" "User Commands"',
        ".SH NAME",
        f"{escape(name)} \\- {escape(summary)}",
        ".SH SYNOPSIS",
    ]
    if usage.startswith(name + " "):
        out += [f".B {escape(name)}", escape(usage[len(name) + 1:])]
    else:
        out.append(escape(usage))
    out.append(".SH DESCRIPTION")
    verbatim = False
    for line in lines[1:]:
        heading = HEADING.fullmatch(line)
        indented = line.startswith(" ")
        if verbatim and not indented and line.strip():
            out.append(".fi")
            verbatim = False
        if not line.strip():
            out.append(".sp")
        elif heading:
            out.append(f'.SH "{heading.group(1).upper()}"')
            if heading.group(2):
                out.append(escape(heading.group(2)))
        elif indented:
            if not verbatim:
                out.append(".nf")
                verbatim = True
            out.append(escape(line))
        else:
            out.append(escape(line))
    if verbatim:
        out.append(".fi")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 5:
        raise SystemExit("usage: help_to_man.py PROGRAM SUMMARY VERSION OUTPUT")
    program, summary, version, output = sys.argv[1:]
    help_text = subprocess.run(
        [program, "--help"], check=True, stdout=subprocess.PIPE, text=True
    ).stdout
    page = to_roff(os.path.basename(program), summary, version, help_text)
    with open(output, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
