"""Every ctypes declaration of the package against the C header's prototypes, the screen functions
included: they cannot be called here, and a wrong width or a missing argument there would only
show on Windows, as a crash or a garbled answer.

Both sides are read as source text: the header's TAMBLIN_EXPORT declarations, and SIGNATURES and
SCREEN_FUNCTIONS from python/tamblin/_library.py by name (c_uint64 and c_size_t are the same
class on 64-bit Linux, so comparing the loaded objects could not tell them apart)."""

from __future__ import annotations

import ast
import os
import re
import textwrap
from dataclasses import dataclass
from pathlib import Path
from typing import Dict, FrozenSet, List, Optional, Set, Tuple

import pytest

SOURCE = Path(os.environ.get("TAMBLIN_SOURCE_DIR") or Path(__file__).resolve().parents[3])
HEADER = SOURCE / "include" / "tamblin" / "recognition.h"
LIBRARY = SOURCE / "python" / "tamblin" / "_library.py"

# C scalar types and their ctypes names; None is a void result.
SCALARS: Dict[str, Optional[str]] = {
    "void": None,
    "int8_t": "c_int8", "uint8_t": "c_uint8", "int16_t": "c_int16", "uint16_t": "c_uint16",
    "int32_t": "c_int32", "uint32_t": "c_uint32", "int64_t": "c_int64", "uint64_t": "c_uint64",
    "size_t": "c_size_t", "char": "c_char", "int": "c_int", "unsigned": "c_uint", "unsigned int": "c_uint",
    "long": "c_long", "unsigned long": "c_ulong", "float": "c_float", "double": "c_double",
    "bool": "c_bool", "_Bool": "c_bool",
    "tamblin_hwnd": "c_void_p",  # HWND on Windows, void* elsewhere
}
TYPE_WORDS = {"unsigned", "signed", "int", "long", "short", "char"}


@dataclass
class CType:
    base: str
    pointers: int
    const: bool

    def __str__(self) -> str:
        return ("const " if self.const else "") + self.base + "*" * self.pointers


def c_type(text: str) -> CType:
    """'const uint8_t* haystack', 'int32_t info[5]', 'size_t*', 'void' -> the type, name dropped."""
    text = text.strip()
    pointers = 0
    while (array := re.search(r"\[[^\]]*\]\s*$", text)):
        text, pointers = text[:array.start()].strip(), pointers + 1
    pointers += text.count("*")
    words = text.replace("*", " ").split()
    const = "const" in words
    words = [w for w in words if w not in ("const", "volatile")]
    if len(words) > 1 and words[-1] not in TYPE_WORDS:
        words = words[:-1]  # the parameter's name
    return CType(" ".join(words), pointers, const)


def accepted(t: CType, result: bool) -> Set[Optional[str]]:
    """The ctypes spellings that pass and answer as the C type does."""
    if t.base not in SCALARS:
        raise KeyError(f"no ctypes counterpart known for the C type '{t}': add it to SCALARS in {__file__}")
    scalar = SCALARS[t.base]
    if t.pointers == 0:
        if scalar is None and not result:
            raise KeyError("a void parameter")
        return {scalar}
    if t.pointers == 1:
        if t.base == "void":
            return {"c_void_p"}
        if t.base == "char":
            if t.const:
                return {"c_char_p"}  # text in, or text out that the library keeps
            return {"POINTER(c_char)", "c_void_p"} | (set() if result else {"c_char_p"})
        if t.base == "uint8_t":
            if t.const and not result:
                return {"c_void_p"}  # bytes, bytearray and ctypes buffers all pass
            # A buffer handed out keeps its pointer for tamblin_free; one passed in may be either.
            return {"POINTER(c_uint8)"} if result else {"POINTER(c_uint8)", "c_void_p"}
        return {f"POINTER({scalar})"}
    inner = accepted(CType(t.base, t.pointers - 1, False), result=False)
    return {f"POINTER({spelling})" for spelling in inner} | {"POINTER(c_void_p)"}


@dataclass
class Prototype:
    name: str
    result: CType
    arguments: List[CType]
    screen: bool
    line: int


DECLARATION = re.compile(
    r"\bTAMBLIN_EXPORT\s+(?P<result>[^;{}()]*?)\s*\bTAMBLIN_API\s+(?P<name>\w+)\s*\((?P<arguments>[^()]*)\)\s*;")


def prototypes(header: str) -> Tuple[List[Prototype], int]:
    """The header's TAMBLIN_EXPORT declarations, each marked with whether it lies in a
    `#if TAMBLIN_HAS_SCREEN` branch; and how many TAMBLIN_EXPORTs there are outside directives."""
    # Comments out, line breaks kept so that positions still fall on their lines.
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), header, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    lines = text.split("\n")
    screen_lines: List[bool] = []
    stack: List[bool] = []  # per open conditional: does its current branch need the screen?
    continued = False
    for i, line in enumerate(lines):
        directive = re.match(r"\s*#\s*(\w+)\s*(.*)", line)
        if continued or directive:
            continued = line.rstrip().endswith("\\")
            if directive and not continued:
                kind, condition = directive.group(1), directive.group(2).strip()
                if kind in ("if", "ifdef", "ifndef"):
                    stack.append(kind == "if" and condition == "TAMBLIN_HAS_SCREEN")
                elif kind in ("else", "elif") and stack:
                    stack[-1] = False
                elif kind == "endif" and stack:
                    stack.pop()
            lines[i] = ""  # directives declare nothing
        screen_lines.append(any(stack))
    text = "\n".join(lines)
    found = []
    for match in DECLARATION.finditer(text):
        line = text.count("\n", 0, match.start())
        arguments = [a for a in match.group("arguments").split(",") if a.strip()]
        parsed = [c_type(a) for a in arguments]
        if len(parsed) == 1 and str(parsed[0]) == "void":
            parsed = []
        found.append(Prototype(match.group("name"), c_type(match.group("result")), parsed, screen_lines[line], line + 1))
    return found, len(re.findall(r"\bTAMBLIN_EXPORT\b", text))


class Unsupported(Exception):
    pass


def declarations(source: str) -> Tuple[Dict[str, Tuple[Optional[str], List[Optional[str]]]], FrozenSet[str]]:
    """SIGNATURES and SCREEN_FUNCTIONS as written: every ctypes type by its name, module-level
    aliases (_i32 = c_int32) followed."""
    tree = ast.parse(source)
    assigned: Dict[str, ast.expr] = {}
    for node in tree.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
            assigned[node.targets[0].id] = node.value
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name) and node.value is not None:
            assigned[node.target.id] = node.value

    def value(node: ast.expr):
        if isinstance(node, ast.Constant):
            return node.value
        if isinstance(node, ast.Name):
            return value(assigned[node.id]) if node.id in assigned else node.id
        if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name) and node.value.id == "ctypes":
            return node.attr
        if isinstance(node, ast.Call) and len(node.args) == 1 and not node.keywords:
            function = value(node.func)
            if function == "POINTER":
                return f"POINTER({value(node.args[0])})"
            if function in ("frozenset", "set"):
                return frozenset(value(node.args[0]))
        if isinstance(node, (ast.List, ast.Tuple)):
            return [value(e) for e in node.elts]
        if isinstance(node, ast.Set):
            return frozenset(value(e) for e in node.elts)
        if isinstance(node, ast.Dict) and None not in node.keys:
            return {value(k): value(v) for k, v in zip(node.keys, node.values)}
        raise Unsupported(f"line {node.lineno}: {ast.unparse(node)}")

    signatures = {name: (result, list(arguments)) for name, (result, arguments) in value(assigned["SIGNATURES"]).items()}
    return signatures, frozenset(value(assigned["SCREEN_FUNCTIONS"]))


@pytest.fixture(scope="module")
def header() -> List[Prototype]:
    found, exports = prototypes(HEADER.read_text(encoding="utf-8"))
    assert found, f"{HEADER}: no TAMBLIN_EXPORT declaration read"
    # A declaration of a shape the pattern does not know (a function pointer) must not slip by.
    assert len(found) == exports, f"{HEADER}: {exports} TAMBLIN_EXPORTs, {len(found)} declarations read"
    return found


@pytest.fixture(scope="module")
def package() -> Tuple[Dict[str, Tuple[Optional[str], List[Optional[str]]]], FrozenSet[str]]:
    try:
        return declarations(LIBRARY.read_text(encoding="utf-8"))
    except Unsupported as error:
        pytest.fail(f"{LIBRARY}: SIGNATURES or SCREEN_FUNCTIONS written in a way this test cannot read: {error}")


def test_every_header_function_is_declared_and_nothing_else(header, package) -> None:
    signatures, _ = package
    in_header = {p.name for p in header}
    assert sorted(in_header - signatures.keys()) == [], "in the header, not in SIGNATURES"
    assert sorted(signatures.keys() - in_header) == [], "in SIGNATURES, not in the header"


def test_every_declaration_has_the_prototypes_types(header, package) -> None:
    signatures, _ = package
    wrong = []
    for p in header:
        if p.name not in signatures:
            continue
        result, arguments = signatures[p.name]
        where = f"{p.name} (recognition.h:{p.line})"
        if result not in accepted(p.result, result=True):
            wrong.append(f"{where}: result {p.result} declared {result}, wanted one of {sorted(map(str, accepted(p.result, True)))}")
        if len(arguments) != len(p.arguments):
            wrong.append(f"{where}: {len(p.arguments)} arguments in the header, {len(arguments)} declared")
            continue
        for index, (declared, c) in enumerate(zip(arguments, p.arguments), 1):
            if declared not in accepted(c, result=False):
                wrong.append(f"{where}: argument {index} ({c}) declared {declared}, "
                             f"wanted one of {sorted(map(str, accepted(c, False)))}")
    assert wrong == []


def test_the_screen_functions_are_those_of_the_screen_block(header, package) -> None:
    _, screen = package
    in_block = {p.name for p in header if p.screen}
    assert sorted(in_block - screen) == [], "inside #if TAMBLIN_HAS_SCREEN, not in SCREEN_FUNCTIONS"
    assert sorted(screen - in_block) == [], "in SCREEN_FUNCTIONS, not inside #if TAMBLIN_HAS_SCREEN"


def test_the_reader_of_the_header() -> None:
    header = textwrap.dedent("""\
        #ifndef TAMBLIN_HAS_SCREEN
        #define TAMBLIN_HAS_SCREEN 0
        #endif
        #define TAMBLIN_EXPORT_LIKE(x) \\
            TAMBLIN_EXPORT x
        /* TAMBLIN_EXPORT int32_t TAMBLIN_API commented_out(void); */
        TAMBLIN_EXPORT void TAMBLIN_API plain(void);
        #if TAMBLIN_HAS_SCREEN
        TAMBLIN_EXPORT uint8_t* TAMBLIN_API
            captures(tamblin_hwnd window,   // the window
                     int32_t info[5], const uint8_t* data, size_t* size);
        #ifdef _WIN32
        TAMBLIN_EXPORT int32_t TAMBLIN_API nested(void);
        #endif
        #else
        TAMBLIN_EXPORT int32_t TAMBLIN_API elsewhere(unsigned int, const char* text);
        #endif
        """)
    found, exports = prototypes(header)
    assert exports == len(found) == 4
    assert [(p.name, str(p.result), [str(a) for a in p.arguments], p.screen, p.line) for p in found] == [
        ("plain", "void", [], False, 7),
        ("captures", "uint8_t*", ["tamblin_hwnd", "int32_t*", "const uint8_t*", "size_t*"], True, 9),
        ("nested", "int32_t", [], True, 13),
        ("elsewhere", "int32_t", ["unsigned int", "const char*"], False, 16),
    ]


@pytest.mark.parametrize("c, result, spellings", [
    ("int32_t colour", False, {"c_int32"}),
    ("size_t haystack_size", False, {"c_size_t"}),
    ("uint64_t max_pixels", False, {"c_uint64"}),
    ("tamblin_hwnd window", False, {"c_void_p"}),
    ("const uint8_t* data", False, {"c_void_p"}),
    ("uint8_t*", True, {"POINTER(c_uint8)"}),
    ("int32_t* ax", False, {"POINTER(c_int32)"}),
    ("int32_t info[5]", False, {"POINTER(c_int32)"}),
    ("size_t* size", False, {"POINTER(c_size_t)"}),
    ("const char* text", False, {"c_char_p"}),
    ("const char*", True, {"c_char_p"}),
    ("void* p", False, {"c_void_p"}),
    ("void", True, {None}),
    ("uint8_t** out", False, {"POINTER(POINTER(c_uint8))", "POINTER(c_void_p)"}),
])
def test_the_types_each_c_type_accepts(c: str, result: bool, spellings: Set[Optional[str]]) -> None:
    assert accepted(c_type(c), result) == spellings


def test_an_unknown_c_type_is_named() -> None:
    with pytest.raises(KeyError, match="tamblin_point"):
        accepted(c_type("tamblin_point* where"), result=False)


def test_the_reader_of_the_package() -> None:
    signatures, screen = declarations(textwrap.dedent("""\
        import ctypes
        from ctypes import POINTER, c_int32
        _i32 = c_int32
        _p = POINTER(_i32)
        SIGNATURES: dict = {"f": (None, [_i32, _p, ctypes.c_size_t]), "g": (POINTER(ctypes.c_uint8), [])}
        SCREEN_FUNCTIONS = frozenset({"g"})
        native = object()
        """))
    assert signatures == {"f": (None, ["c_int32", "POINTER(c_int32)", "c_size_t"]), "g": ("POINTER(c_uint8)", [])}
    assert screen == {"g"}
