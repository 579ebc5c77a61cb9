"""Makes the setup-data block, and the header that tells the board's forms the same facts."""

import struct
import sys
import tomllib
import uuid
from dataclasses import dataclass
from pathlib import Path

from common import BuildError, generated_header, run_packer, write_if_changed

SOURCE = "setup_data.toml"

# The driver has rules of its own for every index below this one.
FIXED_VARIABLE_COUNT = 31
NAME_CAPACITY = 40

READ_ONLY, CACHE_ONLY, EFI_VARSTORE = 0x2, 0x4, 0x1000
ACT_BY_KIND, BOOT_PATHS = 0x1, 0x4
SPECIAL_KINDS = {
    "boot_option": 1, "exit_action": 2, "legacy_group": 7, "hdd_security": 8, "dynamic_page": 14,
    "health_driver": 16, "health_controller": 17, "driver_option": 18,
}

HEADER = struct.Struct("<20x16s4x7I")
HEADER_RECORD = struct.pack("<8x3H2x", 3, 4, 22)
PAGE = struct.Struct("<8xHH4xH22x")  # page id, form id, page number; no controls
EMPTY_CONTROL = bytes(64)
VARIABLE = struct.Struct("<16s80sI4xI12xH6x")  # GUID, name, attributes, flags, size
SPECIAL_ITEM = struct.Struct("<16s80sII")  # GUID, paths, flags, kind
PAGE_ID = struct.Struct("<16sHH")
# No package has length 0, so the driver always parses the main form set from its IFR.
STALE_PACKAGE_LENGTH = bytes(8)


@dataclass
class Variable:
    name: str
    index: int
    guid: uuid.UUID
    size: int = 0
    attributes: int = 0
    flags: int = 0
    special: str | None = None
    paths: str | None = None


@dataclass
class Layout:
    block_guid: uuid.UUID
    filler_guid: uuid.UUID
    form_set: uuid.UUID
    form_set_class: int
    subclass: int
    forms: dict[str, int]
    variables: list[Variable]


def read_variable(name, entry):
    fields = dict(entry, guid=uuid.UUID(entry["guid"]))
    flags = EFI_VARSTORE if fields.pop("efi_varstore", False) else 0
    return Variable(name, flags=flags, **fields)


def find_mistake(layout):
    indexes = [variable.index for variable in layout.variables]
    special = [variable.guid for variable in layout.variables if variable.special or variable.paths]
    for what, values in (("form id", layout.forms.values()), ("variable index", indexes),
                         ("special GUID", special)):
        if len(set(values)) != len(values):
            return f"a {what} is used twice"
    for variable in layout.variables:
        if max(len(variable.name), len(variable.paths or "")) >= NAME_CAPACITY:
            return f"{variable.name}: a text is longer than {NAME_CAPACITY - 1} characters"
        if variable.special and variable.special not in SPECIAL_KINDS:
            return f"{variable.name}: no such special kind: {variable.special}"
    return None


def load_layout(resources: Path) -> Layout:
    path = resources / SOURCE
    try:
        source = tomllib.loads(path.read_text())
        main = source["main_form_set"]
        layout = Layout(
            uuid.UUID(source["block_guid"]), uuid.UUID(source["filler_guid"]),
            uuid.UUID(main["guid"]), main["class"], main["subclass"], source["forms"],
            [read_variable(name, entry) for name, entry in source["variables"].items()])
    except KeyError as error:
        raise BuildError(path, f"{error} is missing") from error
    except (ValueError, TypeError) as error:
        raise BuildError(path, error) from error
    if mistake := find_mistake(layout):
        raise BuildError(path, mistake)
    return layout


def offset_list(records, base=0):
    """A count, each record's offset from `base` bytes before the list, and the records."""
    offset = base + 4 + 4 * len(records)
    offsets = []
    for record in records:
        offsets.append(offset)
        offset += len(record)
    return struct.pack(f"<{1 + len(records)}I", len(records), *offsets) + b"".join(records)


def variable_records(layout):
    named = {variable.index: variable for variable in layout.variables}
    for index in range(max(FIXED_VARIABLE_COUNT, max(named) + 1)):
        filler = Variable(f"Unused{index}", index, layout.filler_guid, flags=READ_ONLY | CACHE_ONLY)
        variable = named.get(index, filler)
        yield VARIABLE.pack(variable.guid.bytes_le, variable.name.encode("utf-16-le"),
                            variable.attributes, variable.flags, variable.size)


def special_items(layout):
    for variable in layout.variables:
        guid = variable.guid.bytes_le
        if variable.special:
            yield SPECIAL_ITEM.pack(guid, b"", ACT_BY_KIND, SPECIAL_KINDS[variable.special])
        elif variable.paths:
            yield SPECIAL_ITEM.pack(guid, variable.paths.encode("utf-16-le"), BOOT_PATHS, 0)


def build_setup_data(resources: Path) -> bytes:
    layout = load_layout(resources)
    pages = [PAGE.pack(0, 0, 0)]
    pages += [PAGE.pack(1, form, page) for page, form in enumerate(layout.forms.values(), 1)]
    page_ids = [PAGE_ID.pack(layout.block_guid.bytes_le, 0, 0),
                PAGE_ID.pack(layout.form_set.bytes_le, layout.form_set_class, layout.subclass)]
    tables = [  # In the order of the header's offsets.
        HEADER_RECORD,
        offset_list(pages, base=HEADER.size + len(HEADER_RECORD)),
        EMPTY_CONTROL,
        offset_list(list(variable_records(layout))),
        STALE_PACKAGE_LENGTH,
        offset_list(list(special_items(layout))),
        offset_list(page_ids),
    ]
    offsets = [HEADER.size + sum(map(len, tables[:i])) for i in range(len(tables))]
    return HEADER.pack(layout.block_guid.bytes_le, *offsets) + b"".join(tables)


def layout_header(layout):
    def guid(value):
        return f'Guid("{str(value).upper()}")'

    form_names = ", ".join(f"k{name}Form" for name in layout.forms)
    return generated_header(f"resources/{SOURCE}", ["<string_view>", '"uefi/types.h"'],
                            "parlen::setup_layout", [
        f"inline constexpr EFI_GUID kFormSetGuid = {guid(layout.form_set)};",
        f"inline constexpr uint16_t kFormSetClass = {layout.form_set_class};",
        f"inline constexpr uint16_t kFormSetSubclass = {layout.subclass};",
        "",
        *(f"inline constexpr EFI_FORM_ID k{name}Form = {form};"
          for name, form in layout.forms.items()),
        f"inline constexpr EFI_FORM_ID kFormOrder[] = {{{form_names}}};",
        "",
        "struct Variable {",
        "  uint32_t index;",
        "  EFI_GUID guid;",
        "  std::u16string_view name;",
        "  std::string_view ascii_name;",
        "  uint16_t size;",
        "  uint32_t attributes;",
        "};",
        "",
        *(f'inline constexpr Variable k{v.name}{{{v.index}, {guid(v.guid)}, u"{v.name}", '
          f'"{v.name}", {v.size}, {v.attributes}}};' for v in layout.variables),
    ])


def main():
    resources, header = map(Path, sys.argv[1:])
    write_if_changed(header, layout_header(load_layout(resources)))


if __name__ == "__main__":
    run_packer(main)
