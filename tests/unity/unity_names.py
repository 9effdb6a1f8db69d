#!/usr/bin/env python3
"""Checks that the sources of one unity-built target can share a translation
unit without any source's calls changing meaning.

A unity batch pastes its sources one after another, so every name a source
keeps to itself (in its anonymous namespace, `static`, a namespace-scope
`using` or `#define`) becomes visible to the sources after it. A second
source declaring the same name then either fails to compile or, worse, adds
an overload that a call may now prefer. Each such name must therefore be
introduced by one source of the target only; a `using` of the same entity in
two sources is the same declaration twice and allowed.

usage: unity_names.py SOURCE_DIR SOURCE [SOURCE ...]
(sources relative to SOURCE_DIR; a single argument holding a ;-list is split)
"""
import os
import re
import sys

KEYWORDS = {"const", "constexpr", "inline", "static", "struct", "class", "enum",
            "using", "typename", "template", "unsigned", "signed", "long", "int",
            "double", "float", "char", "bool", "void", "auto", "noexcept",
            "operator", "return", "thread_local", "extern", "volatile", "short"}


def strip_code(text):
    """The source without comments, string and character literals."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
                         r"|'(?:\\.|[^'\\\n])*'", re.S)
    return pattern.sub(lambda m: '""' if m.group(0).startswith(("\"", "R")) else " ", text)


def macro_names(text):
    return set(re.findall(r"^\s*#\s*define\s+(\w+)", text, re.M))


def declared_name(statement):
    """The name a namespace-scope declaration introduces, or None."""
    s = re.sub(r"^\s*template\s*<[^{};]*?>\s*", "", statement.strip())
    m = re.match(r"using\s+namespace\b", s)
    if m:
        return None
    m = re.match(r"using\s+(\w+)\s*=", s)
    if m:
        return m.group(1)
    m = re.match(r"using\s+([\w:]+)\s*$", s)
    if m:
        return m.group(1).split("::")[-1]
    m = re.match(r"(?:\w+\s+)*?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)", s)
    if m:
        return m.group(1)
    if "operator" in s:
        return None
    head = s.split("=", 1)[0]
    paren = head.find("(")
    if paren >= 0:
        head = head[:paren]
    head = re.sub(r"<[^<>]*>", "", head)
    names = [n for n in re.findall(r"[A-Za-z_]\w*", head) if n not in KEYWORDS]
    return names[-1] if names else None


def local_names(text):
    """{name: what} for every file-local name declared at namespace scope."""
    code = strip_code(re.sub(r"^\s*#.*$", "", text, flags=re.M))
    names = {}
    scopes = []  # "ns", "anon" or "block"
    statement = ""
    for ch in code:
        if ch not in "{};":
            statement += ch
            continue
        at_namespace_scope = all(s != "block" for s in scopes)
        if ch == "}":
            if scopes:
                scopes.pop()
            statement = ""
            continue
        if at_namespace_scope:
            text_before = statement.strip()
            if ch == "{" and re.fullmatch(r"(?:inline\s+)?namespace(?:\s+[\w:]+)?", text_before):
                scopes.append("anon" if text_before.endswith("namespace") else "ns")
                statement = ""
                continue
            local = ("anon" in scopes or re.match(r"static\b", text_before)
                     or re.match(r"using\b", text_before))
            if local and text_before:
                name = declared_name(text_before)
                if name:
                    using = re.match(r"using\s+([\w:]+)\s*$", text_before)
                    names[name] = using.group(1) if using else "local"
        if ch == "{":
            scopes.append("block")
        statement = ""
    return names


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    sources = [s for arg in argv[2:] for s in arg.split(";") if s.endswith((".cc", ".cpp"))]
    seen = {}  # name -> (source, what)
    clashes = []
    for source in sources:
        path = source if os.path.isabs(source) else os.path.join(root, source)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        declared = local_names(text)
        declared.update({m: "local" for m in macro_names(text)})
        for name, what in sorted(declared.items()):
            if name in seen and not (what != "local" and what == seen[name][1]):
                clashes.append(f"{name}: file-local in {seen[name][0]} and in {source}")
            seen.setdefault(name, (source, what))
    for clash in clashes:
        print(clash)
    print(f"{len(sources)} sources, {len(seen)} file-local names, {len(clashes)} shared")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
