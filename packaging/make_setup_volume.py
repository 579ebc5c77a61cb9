"""Builds setup.fv, the firmware volume of the driver and of every file in the manifest."""

import argparse
import uuid
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import firmware_volume as fv
from artwork import render_artwork
from common import BuildError, run_packer, write_if_changed
from manifest import DRIVER, FONTS, load_manifest
from setup_data import build_setup_data

SETUP_DATA_SECTION_GUID = uuid.UUID("FE612B72-203C-47B1-8560-A66D946EB371")

# What the driver's entry point uses at once.
DRIVER_DEPENDENCIES = [uuid.UUID(guid) for guid in (
    "EF9FC172-A1B2-4693-B327-6D32FC416042",  # HII database
    "0FD96974-23AA-4CDC-B9CB-98D17750322A",  # HII string
    "E9CA4775-8657-47FC-97E7-7ED65A084324",  # HII font
    "587E72D7-CC50-4F79-8209-CA291FC1A10F",  # HII config routing
    "1E5668E2-8481-11D4-BCF1-0080C73C8881",  # variable services
    "6441F818-6362-4E44-B570-7DBA31DD2453",  # variable writes
)]


def driver_sections(options):
    sections = [fv.dependency_section(DRIVER_DEPENDENCIES)]
    if options.driver:
        sections.append(fv.section(fv.SectionType.PE32, options.driver.read_bytes()))
    block = SETUP_DATA_SECTION_GUID.bytes_le + build_setup_data(options.resources)
    sections.append(fv.section(fv.SectionType.FREEFORM_SUBTYPE_GUID, block))
    return sections + [fv.name_section("Setup")]


def resource_bytes(source, options):
    if source == FONTS:
        return options.fonts.read_bytes()
    if source.path.suffix == ".svg":
        return render_artwork(source, options.output.parent / "artwork")
    return source.path.read_bytes()


def volume_file(entry, options):
    if DRIVER in entry.sources:
        return fv.File(entry.guid, fv.FileType.DRIVER, fv.join_sections(driver_sections(options)))
    sections = [fv.section(fv.SectionType.RAW, resource_bytes(source, options)) for source in entry.sources]
    return fv.File(entry.guid, fv.FileType.FREEFORM, fv.join_sections(sections))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", type=Path)
    parser.add_argument("--resources", type=Path, required=True)
    parser.add_argument("--fonts", type=Path, required=True)
    parser.add_argument("--driver", type=Path, help="left out on the host, which links the driver in")
    options = parser.parse_args()
    manifest = options.resources / "manifest.txt"
    entries = [entry for entry in load_manifest(manifest).values() if entry.sources]
    try:
        with ThreadPoolExecutor(max_workers=4) as pool:
            files = list(pool.map(lambda entry: volume_file(entry, options), entries))
        write_if_changed(options.output, fv.build_volume(files))
    except ValueError as error:
        raise BuildError(manifest, error) from error


if __name__ == "__main__":
    run_packer(main)
