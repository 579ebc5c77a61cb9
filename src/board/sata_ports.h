// The board's disk connectors: where each one is reached in the controller's IDE and AHCI modes,
// and the label printed beside it on the board.
#pragma once

#include <array>
#include <cstdint>

#include "uefi/vendor/storage_ports.h"

namespace parlen {

// One way of reaching a connector: its controller (on the bus behind a slot code) and either an
// AHCI port or an IDE position (channel << 4 | device), the other kNoPort.
struct ConnectorRow {
  uint8_t slot_code;
  uint8_t device;
  uint8_t function;
  uint8_t ahci_port;
  uint8_t ide_position;
};

// Each connector as the controller sees it in IDE mode, and in AHCI mode; a connector's code is
// its place in the table.
struct Connector {
  ConnectorRow ide;
  ConnectorRow ahci;
};

inline constexpr std::array<Connector, 14> kSataPortLocations = {{
    {{0, 31, 2, kNoPort, 0x00}, {0, 31, 2, 0, kNoPort}},
    {{0, 31, 2, kNoPort, 0x10}, {0, 31, 2, 1, kNoPort}},
    {{0, 31, 2, kNoPort, 0x01}, {0, 31, 2, 2, kNoPort}},
    {{0, 31, 2, kNoPort, 0x11}, {0, 31, 2, 3, kNoPort}},
    {{0, 31, 5, kNoPort, 0x00}, {0, 31, 2, 4, kNoPort}},
    {{0, 31, 5, kNoPort, 0x10}, {0, 31, 2, 5, kNoPort}},
    {{0, 17, 4, kNoPort, 0x00}, {0, 17, 4, 0, kNoPort}},
    {{0, 17, 4, kNoPort, 0x10}, {0, 17, 4, 1, kNoPort}},
    {{0, 17, 4, kNoPort, 0x01}, {0, 17, 4, 2, kNoPort}},
    {{0, 17, 4, kNoPort, 0x11}, {0, 17, 4, 3, kNoPort}},
    {{33, 0, 0, kNoPort, 0x00}, {33, 0, 0, 0, kNoPort}},
    {{49, 0, 0, kNoPort, 0x00}, {49, 0, 0, 0, kNoPort}},
    {{38, 0, 0, kNoPort, 0x00}, {38, 0, 0, 0, kNoPort}},
    {{42, 0, 0, kNoPort, 0x00}, {42, 0, 0, 0, kNoPort}},
}};

// By code. Some codes share another's label, and some are left without one.
inline constexpr std::array<const char*, 14> kSataPortNames = {"SATA3_0",
                                                               "SATA3_1",
                                                               "SATA3_2",
                                                               "SATA3_3",
                                                               "SATA3_4/SATAE_1",
                                                               "SATA3_5",
                                                               "S_SATA3_0",
                                                               "S_SATA3_1",
                                                               "S_SATA3_2",
                                                               "S_SATA3_3",
                                                               "Zorva M.2",
                                                               "HDDINFO_PORT_11_NAME",
                                                               "M2_1",
                                                               "HDDINFO_PORT_13_NAME"};

}  // namespace parlen
