/* The layout of a firmware image. The first page is left for the PE headers, and each section has
   pages of its own, so that the firmware can protect them. */
ENTRY(ImageStart)

SECTIONS {
  . = 0x1000;
  .text : { *(.text .text.*) *(.plt .plt.*) }
  . = ALIGN(0x1000);
  .rodata : { *(.rodata .rodata.*) }
  . = ALIGN(0x1000);
  .data : { *(.data .data.*) *(.got .got.*) *(.bss .bss.* COMMON) }

  /* Not part of the image: elf_to_pe.py turns the relocations into the PE's own. */
  . = ALIGN(0x1000);
  .rela.dyn : { *(.rela.*) }
  .dynamic : { *(.dynamic) }
  .dynsym : { *(.dynsym) }
  .dynstr : { *(.dynstr) }
  .gnu.hash : { *(.gnu.hash) }

  .init_array : { KEEP(*(.init_array .init_array.* .ctors)) }
  ASSERT(SIZEOF(.init_array) == 0, "an object has a static constructor, which nothing would run")

  /DISCARD/ : { *(.eh_frame .note.* .comment) }
}
