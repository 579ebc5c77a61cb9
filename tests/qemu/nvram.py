"""Reads and seeds the variables in a virtual PC's vars.fd."""

import struct
import uuid
from dataclasses import dataclass
from pathlib import Path

GLOBAL_GUID = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"
NON_VOLATILE, BOOT_SERVICE_ACCESS, RUNTIME_ACCESS = 1, 2, 4

_VOLUME_HEADER = struct.Struct("<48xH")  # its own length
_STORE_HEADER = struct.Struct("<16xI8x")  # the store's size
# Start mark, state, attributes, name size, data size, vendor GUID.
_RECORD = struct.Struct("<HBxI28xII16s")
_STATE_OFFSET = 2
_START_MARK = 0x55AA
_ADDED, _BEING_REPLACED, _DELETED = 0x3F, 0x3E, 0x3C


@dataclass
class Variable:
    name: str
    guid: uuid.UUID
    attributes: int
    data: bytes


class Nvram:
    """May be read at any time; write only while the machine is off."""

    def __init__(self, path: Path):
        self.path = path

    def variables(self) -> list:
        records, _, _ = _scan(self.path.read_bytes())
        return list({(variable.name, variable.guid): variable for _, variable in records}.values())

    def get(self, name, guid=None) -> bytes | None:
        """The data of a variable; without a GUID, of the only one of that name."""
        found = [v for v in self.variables() if v.name == name and (not guid or v.guid == uuid.UUID(guid))]
        assert len(found) <= 1, f"several variables are called {name}"
        return found[0].data if found else None

    def set(self, name, data, guid=GLOBAL_GUID, attributes=NON_VOLATILE | BOOT_SERVICE_ACCESS | RUNTIME_ACCESS):
        """Empty data deletes the variable."""
        store = bytearray(self.path.read_bytes())
        records, free, end = _scan(store)
        for offset, variable in records:
            if (variable.name, variable.guid) == (name, uuid.UUID(guid)):
                store[offset + _STATE_OFFSET] = _DELETED
        if data:
            text = (name + "\0").encode("utf-16-le")
            record = _RECORD.pack(_START_MARK, _ADDED, attributes, len(text), len(data),
                                  uuid.UUID(guid).bytes_le) + text + data
            assert free + len(record) <= end, "the variable store is full"
            store[free:free + len(record)] = record
        self.path.write_bytes(store)


def _scan(store):
    """The live records, oldest first, with their offsets; and the start and end of the free room."""
    (start,) = _VOLUME_HEADER.unpack_from(store)
    end = start + _STORE_HEADER.unpack_from(store, start)[0]
    at = start + _STORE_HEADER.size
    records = []
    while at + _RECORD.size <= end:
        mark, state, attributes, name_size, data_size, guid = _RECORD.unpack_from(store, at)
        if mark != _START_MARK:
            break
        data_at = at + _RECORD.size + name_size
        if state in (_ADDED, _BEING_REPLACED):
            name = store[at + _RECORD.size:data_at].decode("utf-16-le").rstrip("\0")
            data = bytes(store[data_at:data_at + data_size])
            records.append((at, Variable(name, uuid.UUID(bytes_le=guid), attributes, data)))
        at = (data_at + data_size + 3) & ~3
    return records, at, end
