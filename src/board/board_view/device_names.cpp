#include "board/board_view/device_names.h"

namespace parlen {
namespace {

struct VendorName {
  uint16_t id;
  std::u16string_view name;
};

constexpr VendorName kUsbVendors[] = {
    {0x0324, u"OCZ Technology Inc"},
    {0x0325, u"OCZ Technology Inc"},
    {0x03EB, u"Atmel Corp."},
    {0x03EE, u"Mitsumi"},
    {0x03F0, u"Hewlett-Packard"},
    {0x03F3, u"Adaptec, Inc."},
    {0x03F9, u"KeyTronic Corp."},
    {0x0400, u"National Semiconductor Corp."},
    {0x0403, u"Future Technology Devices International, Ltd"},
    {0x0404, u"NCR Corp."},
    {0x0408, u"Quanta Computer, Inc."},
    {0x0409, u"NEC Corp."},
    {0x040A, u"Kodak Co."},
    {0x040B, u"Weltrend Semiconductor"},
    {0x040D, u"VIA Technologies, Inc."},
    {0x0411, u"BUFFALO INC. (MelCo., Inc.)"},
    {0x0413, u"Leadtek Research, Inc."},
    {0x0416, u"Winbond Electronics Corp."},
    {0x0419, u"Samsung Info. Systems America, Inc."},
    {0x041E, u"Creative Technology, Ltd"},
    {0x0421, u"Nokia Mobile Phones"},
    {0x0423, u"Computer Access Technology Corp."},
    {0x0424, u"Standard Microsystems Corp."},
    {0x0425, u"Motorola Semiconductors HK, Ltd"},
    {0x0428, u"Advanced Gravis Computer Tech, Ltd"},
    {0x0430, u"Sun Microsystems, Inc."},
    {0x043D, u"Lexmark International, Inc."},
    {0x043E, u"LG Electronics USA, Inc."},
    {0x0443, u"Gateway, Inc."},
    {0x044E, u"Alps Electric Co., Ltd"},
    {0x044F, u"ThrustMaster, Inc."},
    {0x0451, u"Texas Instruments, Inc."},
    {0x0453, u"CMD Technology"},
    {0x0457, u"Silicon Integrated Systems Corp."},
    {0x0458, u"KYE Systems Corp. (Mouse Systems)"},
    {0x045A, u"SONICblue, Inc."},
    {0x045E, u"Microsoft Corp."},
    {0x0461, u"Primax Electronics, Ltd"},
    {0x046A, u"Cherry GmbH"},
    {0x046D, u"Logitech, Inc."},
    {0x046E, u"Behavior Tech. Computer Corp."},
    {0x0471, u"Philips (or NXP)"},
    {0x0474, u"Sanyo Electric Co., Ltd"},
    {0x047B, u"Silitek Corp."},
    {0x047D, u"Kensington"},
    {0x0483, u"SGS Thomson Microelectronics"},
    {0x0499, u"Yamaha Corp."},
    {0x049F, u"Compaq Computer Corp."},
    {0x04A5, u"BenQ Corp."},
    {0x04A7, u"Visioneer"},
    {0x04A9, u"Canon, Inc."},
    {0x04B0, u"Nikon Corp."},
    {0x04B3, u"IBM Corp."},
    {0x04B4, u"Cypress Semiconductor Corp."},
    {0x04B8, u"Seiko Epson Corp."},
    {0x04B9, u"Rainbow Technologies, Inc."},
    {0x04BB, u"I-O Data Device, Inc."},
    {0x04BF, u"TDK Corp."},
    {0x04C1, u"U.S. Robotics (3Com)"},
    {0x04C8, u"Konica Corp."},
    {0x04CB, u"Fuji Photo Film Co., Ltd"},
    {0x04CF, u"Myson Century, Inc."},
    {0x04D8, u"Microchip Technology, Inc."},
    {0x04D9, u"Holtek Semiconductor, Inc."},
    {0x04DA, u"Panasonic (Matsushita)"},
    {0x04DD, u"Sharp Corp."},
    {0x04E6, u"SCM Microsystems, Inc."},
    {0x04E8, u"Samsung Electronics Co., Ltd"},
    {0x04F2, u"Chicony Electronics Co., Ltd"},
    {0x04F3, u"Elan Microelectronics Corp."},
    {0x04F9, u"Brother Industries, Ltd"},
    {0x04FC, u"Sunplus Technology Co., Ltd"},
    {0x050D, u"Belkin Components"},
    {0x050F, u"KC Technology, Inc."},
    {0x0510, u"Sejin Electron, Inc."},
    {0x0518, u"EzKEY Corp."},
    {0x0525, u"Netchip Technology, Inc."},
    {0x054C, u"Sony Corp."},
    {0x055D, u"Samsung Electro-Mechanics Co."},
    {0x055F, u"Mustek Systems, Inc."},
    {0x0586, u"ZyXEL Communications Corp."},
    {0x058F, u"Alcor Micro Corp."},
    {0x059B, u"Iomega Corp."},
    {0x059F, u"LaCie, Ltd"},
    {0x05A9, u"OmniVision Technologies, Inc."},
    {0x05AB, u"In-System Design"},
    {0x05AC, u"Apple, Inc."},
    {0x05AF, u"Jing-Mold Enterprise Co., Ltd"},
    {0x05C6, u"Qualcomm, Inc."},
    {0x05C7, u"Qtronix Corp."},
    {0x05CA, u"Ricoh Co., Ltd"},
    {0x05DA, u"Microtek International, Inc."},
    {0x05DC, u"Lexar Media, Inc."},
    {0x05E3, u"Genesys Logic, Inc."},
    {0x05FA, u"Siemens Telecommunications Systems, Ltd"},
    {0x0603, u"Novatek Microelectronics Corp."},
    {0x062A, u"Creative Labs"},
    {0x0644, u"TEAC Corp."},
    {0x064E, u"Suyin Corp."},
    {0x066B, u"Linksys, Inc."},
    {0x066F, u"SigmaTel, Inc."},
    {0x067B, u"Prolific Technology, Inc."},
    {0x0681, u"Siemens Information and Communication Products"},
    {0x0686, u"Minolta Co., Ltd"},
    {0x068E, u"CH Products, Inc."},
    {0x069A, u"Askey Computer Corp."},
    {0x069B, u"Thomson, Inc."},
    {0x06A3, u"Saitek PLC"},
    {0x06BD, u"AGFA-Gevaert NV"},
    {0x06CB, u"Synaptics, Inc."},
    {0x06CD, u"Keyspan"},
    {0x06D6, u"Aashima Technology B.V."},
    {0x06E6, u"Tiger Jet Network, Inc."},
    {0x0707, u"Standard Microsystems Corp."},
    {0x0711, u"Magic Control Technology Corp."},
    {0x0718, u"Imation Corp."},
    {0x072F, u"Advanced Card Systems, Ltd"},
    {0x0733, u"ViewQuest Technologies, Inc."},
    {0x0763, u"Midiman"},
    {0x0781, u"SanDisk Corp."},
    {0x07A6, u"ADMtek, Inc."},
    {0x07AA, u"Corega K.K."},
    {0x07AB, u"Freecom Technologies"},
    {0x07AF, u"Microtech"},
    {0x07B0, u"Trust Technologies"},
    {0x07B2, u"Motorola BCS, Inc."},
    {0x07B3, u"Plustek, Inc."},
    {0x07B4, u"Olympus Optical Co., Ltd"},
    {0x07B5, u"Mega World International, Ltd"},
    {0x07B8, u"AboCom Systems Inc"},
    {0x07C4, u"Datafab Systems, Inc."},
    {0x07CC, u"Carry Computer Eng., Co., Ltd"},
    {0x07CF, u"Casio Computer Co., Ltd"},
    {0x07D0, u"Dazzle"},
    {0x07D1, u"D-Link System"},
    {0x07FA, u"DrayTek Corp."},
    {0x0830, u"Palm, Inc."},
    {0x0839, u"Samsung Techwin Co., Ltd"},
    {0x083A, u"Accton Technology Corp."},
    {0x0846, u"NetGear, Inc."},
    {0x084D, u"Minton Optic Industry Co., Inc."},
    {0x085A, u"Xircom"},
    {0x086C, u"DeTeWe - Deutsche Telephonwerke AG & Co."},
    {0x08C3, u"Precise Biometrics"},
    {0x08CA, u"Aiptek International, Inc."},
    {0x08E6, u"Gemplus"},
    {0x08EC, u"M-Systems Flash Disk Pioneers"},
    {0x08FF, u"AuthenTec, Inc."},
    {0x090C, u"Silicon Motion, Inc. - Taiwan (Feiya Technology Corp.)"},
    {0x0915, u"GlobeSpan, Inc."},
    {0x0917, u"SmartDisk Corp."},
    {0x0930, u"Toshiba Corp."},
    {0x093A, u"Pixart Imaging, Inc."},
    {0x0951, u"Kingston Technology"},
    {0x09DA, u"A4 Tech Co., Ltd"},
    {0x0A12, u"Cambridge Silicon Radio, Ltd"},
    {0x0A48, u"I/O Interconnect"},
    {0x0A5C, u"Broadcom Corp."},
    {0x0A81, u"Chesen Electronics Corp."},
    {0x0AA7, u"Wincor Nixdorf International GmbH"},
    {0x0AC8, u"Z-Star Microelectronics Corp."},
    {0x0AEC, u"Neodio Technologies Corp."},
    {0x0B05, u"ASUSTek Computer, Inc."},
    {0x0B27, u"Ritek Corp."},
    {0x0B48, u"TechnoTrend AG"},
    {0x0BB4, u"High Tech Computer Corp."},
    {0x0BDA, u"Realtek Semiconductor Corp."},
    {0x1005, u"Apacer Technology, Inc."},
    {0x1241, u"Belkin"},
    {0x125F, u"A-DATA Technology"},
    {0x1267, u"Logic3 / SpectraVideo plc"},
    {0x126F, u"TwinMOS"},
    {0x152D, u"JMicron Technology Corp. / JMicron USA Technology Corp."},
    {0x174C, u"ASMedia Technology Inc."},
    {0x8087, u"Intel Corp."},
};

constexpr VendorName kPciVendors[] = {
    {0x1002, u"ATI Technologies Inc."}, {0x1022, u"Advanced Micro Devices"},
    {0x1033, u"NEC Electronics"},       {0x104C, u"Texas Instruments"},
    {0x10B7, u"3Com Corporation"},      {0x10DE, u"nVidia Corporation"},
    {0x10EC, u"Realtek Semiconductor"}, {0x1102, u"Creative Technology LTD."},
    {0x1106, u"VIA Technology"},        {0x11AB, u"Marvell Semiconductor"},
    {0x14E4, u"Broadcom Corporation"},  {0x168C, u"Atheros Communications Inc."},
    {0x1B21, u"ASMedia Technology"},    {0x1B4B, u"Marvell Technology"},
    {0x1B6F, u"Etron Technology"},      {0x8086, u"Intel Corporation"},
    {0x9004, u"Adaptec Inc"},           {0x9005, u"Adaptec Inc"},
    {0xA727, u"3com Corporation"},
};

constexpr uint8_t kAny = 0xFF;

// The first row that matches wins.
struct ClassName {
  uint8_t base;
  uint8_t subclass;
  uint8_t interface;
  std::u16string_view name;
};

constexpr ClassName kClasses[] = {
    {0x00, 0x00, kAny, u"SCSI"},
    {0x00, 0x01, kAny, u"VGA"},
    {0x01, 0x00, kAny, u"SCSI"},
    {0x01, 0x01, kAny, u"IDE"},
    {0x01, 0x04, kAny, u"RAID"},
    {0x01, 0x06, kAny, u"AHCI"},
    {0x01, 0x08, kAny, u"NVME Mass Storage"},
    {0x01, kAny, kAny, u"Mass Storage"},
    {0x02, 0x00, kAny, u"Ethernet"},
    {0x02, kAny, kAny, u"Network"},
    {0x03, 0x00, kAny, u"VGA"},
    {0x03, kAny, kAny, u"Display"},
    {0x04, 0x01, kAny, u"Audio"},
    {0x04, 0x03, kAny, u"HD Audio"},
    {0x04, kAny, kAny, u"Multimedia"},
    {0x05, 0x00, kAny, u"RAM"},
    {0x05, 0x01, kAny, u"Flash"},
    {0x05, kAny, kAny, u"Memory"},
    {0x06, 0x04, kAny, u"PCI-to-PCI"},
    {0x07, 0x00, kAny, u"Serial"},
    {0x07, 0x01, kAny, u"Parallel Port"},
    {0x07, 0x02, kAny, u"Multiport Serial"},
    {0x07, 0x03, kAny, u"Modem"},
    {0x07, kAny, kAny, u"Communication"},
    {0x08, kAny, kAny, u"System"},
    {0x09, kAny, kAny, u"Input"},
    {0x0B, kAny, kAny, u"Processor"},
    {0x0C, 0x00, 0x00, u"IEEE 1394 (FireWire)"},
    {0x0C, 0x00, 0x10, u"IEEE 1394 (OpenHCI)"},
    {0x0C, 0x03, 0x00, u"UHCI USB"},
    {0x0C, 0x03, 0x10, u"OHCI USB"},
    {0x0C, 0x03, 0x20, u"EHCI USB"},
    {0x0C, 0x03, kAny, u"USB"},
    {0x0C, 0x04, kAny, u"Fibre Channel"},
    {0x0C, 0x05, kAny, u"SMBus"},
    {0x0D, 0x11, kAny, u"Bluetooth"},
    {0x0D, 0x12, kAny, u"Broadband"},
    {0x0D, kAny, kAny, u"Wireless"},
    {0x0F, 0x01, kAny, u"TV"},
    {0x10, kAny, kAny, u"En/Decryption"},
    {0x11, kAny, kAny, u"Data Acquisition/Signal Processing"},
};

std::u16string_view FindVendor(std::span<const VendorName> table, uint16_t id) {
  for (const VendorName& row : table) {
    if (row.id == id) return row.name;
  }
  return u"";
}

}  // namespace

std::u16string_view GetUsbVendorName(uint16_t id) { return FindVendor(kUsbVendors, id); }

std::u16string_view GetPciVendorName(uint16_t id) { return FindVendor(kPciVendors, id); }

std::u16string_view GetPciClassName(uint32_t class_code) {
  const uint8_t base = class_code >> 24;
  const uint8_t subclass = class_code >> 16 & 0xFF;
  const uint8_t interface = class_code >> 8 & 0xFF;
  for (const ClassName& row : kClasses) {
    if (row.base == base && (row.subclass == kAny || row.subclass == subclass) &&
        (row.interface == kAny || row.interface == interface)) {
      return row.name;
    }
  }
  return u"";
}

std::u16string_view GetPciKindWord(uint32_t class_code) {
  switch (class_code >> 24) {
    case 4:
    case 7:
    case 8:
    case 9:
      return u"Device";
    case 6:
      return u"Bridge";
    default:
      return u"Controller";
  }
}

std::u16string_view GetUsbKindWord(uint8_t kind) {
  constexpr std::u16string_view kWords[] = {
      u"", u"Keyboard", u"Mouse", u"HUB", u"Mass Storage", u"Security", u"USB Device"};
  return kind < std::size(kWords) ? kWords[kind] : u"";
}

}  // namespace parlen
