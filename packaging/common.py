"""What every packer shares: errors that name a file, and outputs that change only when they must."""

import sys
from pathlib import Path


class BuildError(Exception):
    """A mistake in a source file. It stops the build with the file's name and what is wrong."""

    def __init__(self, path, problem, line=None):
        super().__init__(f"{path}:{line}: {problem}" if line else f"{path}: {problem}")


def run_packer(main):
    """Runs a packer's main function, and turns a mistake in its input into one line."""
    try:
        main()
    except (BuildError, OSError) as error:
        sys.exit(f"error: {error}")


def write_if_changed(path: Path, content):
    """Leaves an up-to-date file alone, so that nothing that depends on it is built again."""
    data = content.encode() if isinstance(content, str) else content
    if path.exists() and path.read_bytes() == data:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def align_up(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def pad(data, alignment, filler=b"\0"):
    return bytes(data).ljust(align_up(len(data), alignment), filler)


def generated_header(source, includes, namespace, lines):
    """The text of a C++ header that holds `lines` in `namespace`."""
    return "\n".join([
        f"// Generated from {source}. Do not edit.",
        "#pragma once",
        "",
        *(f"#include {include}" for include in includes),
        "",
        f"namespace {namespace} {{",
        "",
        *lines,
        "",
        f"}}  // namespace {namespace}",
        "",
    ])
