#!/usr/bin/env python3
"""The trace vocabulary stays in the trace lines and the glossary.

Every token a trace line prints (a name just before "(", "[", "=" or "<"
in the format string of a Trace::print call) must be explained in
src/text/glossary.h, and none may be used as a name in the code: outside
string literals, comments and the glossary the code names things for what
they are. A handful of ordinary words that trace lines print too are the
code's own words as well.

    glossary_check.py SOURCE_ROOT
    glossary_check.py --self-test
"""
import pathlib
import re
import sys

# Words a trace line prints that are also plain names in the code.
PLAIN_WORDS = {"x", "i", "j", "start", "end", "main", "scale"}

PRINT_CALL = re.compile(r'\.print\(\s*TraceLine::\w+,\s*((?:"(?:\\.|[^"\\])*"\s*)+)')
LITERAL = re.compile(r'"((?:\\.|[^"\\])*)"')
CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z]")
TOKEN = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)\s*(?=[(\[=<])")
NAME = re.compile(r"\b[A-Za-z_][A-Za-z0-9_]*\b")


def format_strings(text):
    """The format strings of the Trace::print calls in a source text."""
    for call in PRINT_CALL.finditer(text):
        yield "".join(LITERAL.findall(call.group(1)))


def tokens_of(fmt):
    return set(TOKEN.findall(CONVERSION.sub("", fmt).replace("\\n", " ")))


def code_only(text):
    """The text without comments, string and character literals."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)


def glossary_words(text):
    return set(NAME.findall(text.split("#pragma once")[0]))


def check(sources, glossary):
    """Problems found, given {path: text} of the code and the glossary's text."""
    problems = []
    formats = [f for text in sources.values() for f in format_strings(text)]
    if len(formats) < 20:
        return [f"only {len(formats)} trace format strings found: the scan looks in the wrong place"]
    tokens = set().union(*(tokens_of(f) for f in formats))
    explained = glossary_words(glossary)
    for token in sorted(tokens - explained):
        problems.append(f"trace token {token} is not in the glossary")
    reserved = tokens - PLAIN_WORDS
    for path, text in sorted(sources.items()):
        used = reserved & set(NAME.findall(code_only(text)))
        for token in sorted(used):
            problems.append(f"{path}: trace token {token} used as a name")
    return problems


def self_test():
    code = "\n".join(
        f'void f{k}(Trace& t) {{ t.print(TraceLine::X, "# aaa(%d) iCA(%d)\\n", 1, 2); }}'
        for k in range(20))
    good = {"a.cpp": code, "b.cpp": "int storedIndex = 0; // aaa\nconst char* s = \"iCA\";"}
    glossary = "// aaa storedIndex\n// iCA count\n#pragma once\n"
    assert check(good, glossary) == [], check(good, glossary)
    assert check(good, "// aaa\n#pragma once\n") == ["trace token iCA is not in the glossary"]
    bad = dict(good, **{"c.cpp": "int aaa = 0;"})
    assert check(bad, glossary) == ["c.cpp: trace token aaa used as a name"], check(bad, glossary)
    assert "wrong place" in check({"a.cpp": ""}, glossary)[0]
    print("glossary_check self-test: ok")


def main():
    if sys.argv[1:] == ["--self-test"]:
        self_test()
        return 0
    root = pathlib.Path(sys.argv[1])
    glossary_path = root / "src" / "text" / "glossary.h"
    sources = {}
    for folder in ("src", "tests", "bench"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path != glossary_path:
                sources[str(path.relative_to(root))] = path.read_text(encoding="latin-1")
    problems = check(sources, glossary_path.read_text(encoding="latin-1"))
    for problem in problems:
        print(problem)
    if not problems:
        print(f"glossary_check: every trace token explained and none used as a name "
              f"({len(sources)} files)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
