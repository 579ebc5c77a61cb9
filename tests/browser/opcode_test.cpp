/*
 * Checks how byte code is split into opcodes and scopes: Parse refuses code that is cut or
 * unbalanced, and an Opcode can walk its scope and be read or written within its own length.
 */
#include "browser/opcode.h"

#include <gtest/gtest.h>

#include <vector>

namespace parlen {
namespace {

// FORM { SUPPRESS_IF { TRUE, LOCKED } MODAL_TAG }
const Bytes kCode = {0x01, 0x86, 7, 0,    9, 0,    0x0A, 0x82, 0x46,
                     2,    0x0B, 2, 0x29, 2, 0x61, 2,    0x29, 2};

Bytes CodesOf(const OpcodeRange& range) {
  Bytes codes;
  for (const Opcode& opcode : range) codes.push_back(opcode.code());
  return codes;
}

TEST(Opcode, RefusesCodeThatAWalkCouldLeave) {
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"half a header", {0x46, 2, 0x46}},
      {"length 0", {0x46, 0}},
      {"length 1", {0x46, 1, 2}},
      {"overhang", {0x03, 8, 0, 0}},
      {"open scope", {0x0A, 0x82, 0x46, 2}},
      {"END without a scope", {0x46, 2, 0x29, 2, 0x0A, 0x82}},
  };
  for (const auto& [name, code] : cases) EXPECT_FALSE(Opcode::Parse(code)) << name;
}

TEST(Opcode, WalksScopesAndKeepsItsCodeAlive) {
  // The parsed root is a temporary and is gone after this line, so the opcode found in it has to
  // keep the code alive.
  const Opcode locked = Opcode::Parse(kCode).FindDescendant(EFI_IFR_LOCKED_OP);
  const Opcode condition = locked.Parent();
  const Opcode form = condition.Parent();
  EXPECT_EQ(CodesOf(form.Children()), (Bytes{0x0A, 0x61}));
  EXPECT_EQ(CodesOf(form.Descendants()), (Bytes{0x0A, 0x46, 0x0B, 0x61}));
  EXPECT_EQ(condition.scope_bytes().size(), 8u);
  EXPECT_TRUE(condition.Contains(locked));
  EXPECT_FALSE(condition.Contains(condition.AfterScope()));
  EXPECT_FALSE(form.AfterScope());
  // LOCKED starts at byte 10; byte 11 lies inside it and names no opcode.
  EXPECT_EQ(form.At(10), locked);
  EXPECT_FALSE(form.At(11));
}

TEST(Opcode, NeitherReadsNorWritesItsNeighbours) {
  const Opcode form = Opcode::Parse(kCode);
  EXPECT_FALSE(form.As<uint64_t>());
  // The form opcode is 6 bytes long, so two bytes are left at offset 4. The rest of the number is
  // filled with zeros, which gives 9.
  EXPECT_EQ(form.Read<uint64_t>(4), 9u);
  form.Write(UINT64_MAX);
  Bytes expected = kCode;
  std::fill_n(expected.begin() + 2, 4, 0xFF);
  EXPECT_TRUE(SameBytes(form.scope_bytes(), expected));
}

}  // namespace
}  // namespace parlen
