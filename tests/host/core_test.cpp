/*
 * Drives a host-side firmware core through the boot services, runtime services and HII protocols
 * that firmware code itself calls. Each test builds a Core before its first service call, then
 * compares the returned statuses with what the core's own accessors show: pool, events, variables,
 * display and disks. Time moves only as far as a test advances, stalls or waits, so the results of
 * timers are exact. Misuse of a service is reported as a fault, which a FaultLog collects where a
 * test expects one.
 */
#include "host/core.h"

#include <gtest/gtest.h>

#include "host/path_bytes.h"
#include "platform/buffer.h"
#include "uefi/hii.h"
#include "uefi/services.h"

namespace parlen::host {
namespace {

using namespace std::chrono_literals;

constexpr EFI_GUID kGuid = Guid("0B1D6F0E-54A7-4C39-8D12-7E3A95C0F461");

// Empty data gives a size of zero, which SetVariable takes as a request to delete the variable.
EFI_STATUS Write(const char16_t* name, Bytes data,
                 uint32_t attributes = VariableStore::kPersistent) {
  return RuntimeServices().SetVariable(name, &kGuid, attributes, data.size(), data.data());
}

TEST(HostCore, ObjectsToMisuse) {
  const std::pair<const char*, void (*)(Core&)> kCases[] = {
      {"already free",
       [](Core& core) {
         void* block = core.pool().Allocate(8);
         BootServices().FreePool(block);
         BootServices().FreePool(block);
       }},
      {"not from the pool", [](Core& core) { BootServices().FreePool(&core); }},
      {"never freed: 24 bytes", [](Core& core) { core.pool().Allocate(24); }},
      {"WaitForEvent at priority 8",
       [](Core&) {
         // TPL_CALLBACK is 8, and UEFI allows WaitForEvent only at TPL_APPLICATION, which is 4.
         // The scope raises the priority first so that the wait itself is the misuse.
         const PriorityScope priority(TPL_CALLBACK);
         size_t index = 0;
         BootServices().WaitForEvent(1, &SystemTable().ConIn->WaitForKey, &index);
       }},
      {"RaiseTPL from 16 to 8",
       [](Core&) {
         const PriorityScope priority(TPL_NOTIFY);
         // RaiseTPL may only keep or raise the priority. Going from TPL_NOTIFY (16) down to
         // TPL_CALLBACK (8) is the job of RestoreTPL.
         BootServices().RaiseTPL(TPL_CALLBACK);
       }},
      {"event that is closed",
       [](Core& core) {
         const EFI_EVENT event = core.events().CreateNotifyEvent(TPL_CALLBACK, [] {});
         BootServices().CloseEvent(event);
         BootServices().CloseEvent(event);
       }},
      {"not on the screen",
       [](Core& core) {
         uint32_t white = 0xFFFFFF;
         // The fill starts at column 1000 and is 25 wide, so its last column is 1024. The check of
         // pixel 1000 shows that a refused fill draws nothing, not even its first column.
         core.display().Blt(&core.display(), &white, EfiBltVideoFill, 0, 0, 1000, 0, 25, 1, 0);
         EXPECT_EQ(core.display().Pixel(1000, 0), 0u);
       }},
  };
  for (const auto& [message, misuse] : kCases) {
    FaultLog log;
    // The temporary core is destroyed at the end of this statement, before Take() runs. The 24
    // bytes that were never freed are known to be a leak only then. Every case also gets a core of
    // its own, so no state passes to the next one.
    misuse(*std::make_unique<Core>());
    const auto faults = log.Take();
    // A case must raise exactly one fault: a second one caused by the first would fail here too.
    // The assertion also guards the access to faults[0] below.
    ASSERT_EQ(faults.size(), 1u) << message;
    EXPECT_NE(faults[0].find(message), std::string::npos) << faults[0];
  }
}

TEST(HostCore, RunsNotificationsByPriorityWhenTheyAreAllowed) {
  Core core;
  std::string order;
  const auto start = [&](char name, EFI_TPL priority, EFI_TIMER_DELAY kind, Duration time) {
    // SetTimer counts in units of 100 ns and gets time.count() unchanged, so Duration must tick in
    // that unit. The name is captured by value because the notification runs after this lambda has
    // returned.
    BootServices().SetTimer(core.events().CreateNotifyEvent(priority, [&, name] { order += name; }),
                            kind, time.count());
  };
  start('c', TPL_CALLBACK, TimerPeriodic, 100ms);
  start('n', TPL_NOTIFY, TimerRelative, 200ms);
  core.events().Advance(200ms);
  // The periodic timer alone is due at 100 ms, which gives "c". At 200 ms both are due, and
  // TPL_NOTIFY runs before TPL_CALLBACK, which adds "nc".
  EXPECT_EQ(order, "cnc");
  {
    const PriorityScope priority(TPL_CALLBACK);
    // Stall counts microseconds, so this goes from 200 ms to 550 ms and passes the periods at 300,
    // 400 and 500 ms. A notification at TPL_CALLBACK cannot interrupt code that already runs at
    // that priority, so nothing is added yet.
    BootServices().Stall(350'000);
    EXPECT_EQ(order, "cnc");
  }
  // Leaving the scope lowers the priority and lets the pending notification run. The three periods
  // that passed add a single "c", because an event that is already signalled does not queue up
  // again.
  EXPECT_EQ(order, "cncc");
}

TEST(HostCore, WaitsEndWithAScriptedKeyOrAsAHang) {
  Core core;
  core.keyboard().Script(u"ab");
  auto* input = SystemTable().ConIn;
  size_t index = 0;
  EFI_INPUT_KEY key{};
  // Each scripted key ends one wait and can be read once; the second read finds nothing until the
  // next wait.
  for (const char16_t expected : {u'a', u'b'}) {
    ASSERT_EQ(BootServices().WaitForEvent(1, &input->WaitForKey, &index), EFI_SUCCESS);
    ASSERT_EQ(input->ReadKeyStroke(input, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, expected);
    EXPECT_EQ(input->ReadKeyStroke(input, &key), EFI_NOT_READY);
  }
  // With the script used up, neither loop below could end by itself. The limit turns both ways of
  // waiting into a Hang: blocking in WaitForEvent, and polling ReadKeyStroke.
  core.events().SetLimit(5s);
  EXPECT_THROW(BootServices().WaitForEvent(1, &input->WaitForKey, &index), Hang);
  EXPECT_THROW(while (Failed(input->ReadKeyStroke(input, &key))){}, Hang);
}

TEST(HostCore, KeepsTheRulesOfVariablesThroughRefusalsAndPowerCuts) {
  // Declared outside the inner block so that it outlives the first core. Handing it to a second
  // core acts as a reboot with the same variable storage.
  Persistent kept;
  {
    Core core({}, &kept);
    EXPECT_EQ(Write(u"A", {1}), EFI_SUCCESS);
    // An existing variable cannot be rewritten with other attributes, and on the next line runtime
    // access is refused without boot service access.
    EXPECT_EQ(Write(u"A", {2}, EFI_VARIABLE_BOOTSERVICE_ACCESS), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Write(u"B", {2}, EFI_VARIABLE_RUNTIME_ACCESS), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Write(u"B", {}), EFI_NOT_FOUND);
    // Only persistent writes count here. The volatile write is not number 1, so A={4} is refused,
    // B={5} is number 2 and succeeds, and B={6} is number 3, where the power goes.
    core.variables().RefuseWrite(1);
    core.variables().CutPowerAtWrite(3);
    EXPECT_EQ(Write(u"Volatile", {3}, EFI_VARIABLE_BOOTSERVICE_ACCESS), EFI_SUCCESS);
    EXPECT_EQ(Write(u"A", {4}), EFI_DEVICE_ERROR);
    EXPECT_EQ(Write(u"B", {5}), EFI_SUCCESS);
    // The statuses are not checked, since nothing written from the power cut on may last. The
    // second core shows this: A is still 1 and B is still 5.
    Write(u"B", {6});
    Write(u"A", {7});
  }
  Core core({}, &kept);
  // The volatile variable is gone after the restart, which leaves A and B.
  EXPECT_EQ(core.variables().all().size(), 2u);
  EXPECT_EQ(core.variables().Get(u"A", kGuid), Bytes{1});
  EXPECT_EQ(core.variables().Get(u"B", kGuid), Bytes{5});
  // The refusal and the power cut belonged to the first core, so the second one writes normally.
  EXPECT_EQ(Write(u"A", {8}), EFI_SUCCESS);
}

TEST(HostCore, FailsOneChosenAllocation) {
  Core core;
  // The count starts here: the next allocation succeeds and the one after it fails, which Buffer
  // reports as an empty result.
  core.pool().FailAllocation(2);
  EXPECT_TRUE(PoolPtr<void>(core.pool().Allocate(1)));
  EXPECT_FALSE(Buffer<uint8_t>::Allocate(100));
  core.pool().StartMeasuringPeak();
  // Each buffer is a temporary that is freed at the end of its statement, so the two never exist
  // together. The peak is therefore near 3,000,000 and not the sum of 4,000,000.
  EXPECT_TRUE(Buffer<uint8_t>::Allocate(3'000'000));
  EXPECT_TRUE(Buffer<uint8_t>::Allocate(1'000'000));
  EXPECT_NEAR(core.pool().peak_bytes(), 3'000'000, 10'000);
}

TEST(HostCore, AnnouncesPackagesWithTheDatabaseLocked) {
  Core core;
  auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  // The callback is a plain function pointer and cannot capture, so it looks up the database
  // again. It tries to remove the very list that is being announced, which has to raise a fault
  // and leave the list in place.
  struct Watcher {
    static EFI_STATUS EFIAPI Notify(uint8_t, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*,
                                    EFI_HII_HANDLE handle, size_t) {
      EXPECT_EQ(Events::Instance().priority(), TPL_NOTIFY);
      auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
      return database->RemovePackageList(database, handle);
    }
  };
  EFI_HANDLE registration = nullptr;
  // Registration must come before NewPackageList, which is what triggers the notification. Only
  // string packages are asked for, so the image's own list has to contain one.
  database->RegisterPackageNotify(database, EFI_HII_PACKAGE_STRINGS, nullptr, Watcher::Notify,
                                  EFI_HII_DATABASE_NOTIFY_NEW_PACK, &registration);
  FaultLog log;
  EFI_HII_HANDLE handle = nullptr;
  const auto* list = HandleProtocol<EFI_HII_PACKAGE_LIST_PROTOCOL>(ImageHandle());
  ASSERT_EQ(database->NewPackageList(database, list, nullptr, &handle), EFI_SUCCESS);
  EXPECT_FALSE(log.Take().empty());

  Bytes exported(list->PackageLength);
  size_t size = exported.size();
  database->ExportPackageLists(database, handle, &size,
                               reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(exported.data()));
  // The export matches the source byte for byte, so the removal from inside the callback changed
  // nothing.
  EXPECT_TRUE(SameBytes(exported, {BytesOf(*list).data(), list->PackageLength}));
}

TEST(HostCore, TranslatesBetweenBlocksAndConfigurations) {
  Core core;
  auto* routing = LocateProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>();
  // NAME holds the UTF-16 code of "A" in hex. PATH holds the bytes of a device path, here just the
  // end node 7F FF 04 00.
  const std::u16string header = u"GUID=" + std::u16string(32, u'0') + u"&NAME=0041&PATH=7fff0400";
  const std::u16string request = header + u"&OFFSET=1&WIDTH=0002";
  Bytes block = {0x00, 0x3C, 0xA1};
  char16_t* answer = nullptr;
  const char16_t* progress = nullptr;
  ASSERT_EQ(routing->BlockToConfig(routing, request.c_str(), block.data(), 3, &answer, &progress),
            EFI_SUCCESS);
  // VALUE is a number with its highest digits first, while the block is little-endian. Bytes 1 and
  // 2 are 3C A1, which read as a13c.
  EXPECT_EQ(PoolPtr<char16_t>(answer).get(), request + u"&VALUE=a13c");

  const std::u16string change = request + u"&VALUE=F07";
  // Offset 1 plus width 2 needs 3 bytes. The first call fails and raises size to what is needed,
  // so the same call then succeeds.
  size_t size = 2;
  EXPECT_EQ(routing->ConfigToBlock(routing, change.c_str(), block.data(), &size, &progress),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(routing->ConfigToBlock(routing, change.c_str(), block.data(), &size, &progress),
            EFI_SUCCESS);
  // The short value F07 is padded to 0F07 and stored as 07 0F. Byte 0 lies outside the range and
  // keeps its value.
  EXPECT_EQ(block, (Bytes{0x00, 0x07, 0x0F}));
}

TEST(HostCore, RoutesAnEfiVariableStoreByItself) {
  Core core;
  // Packed, because the database reads this as one run of bytes: list header, forms package with a
  // single variable store, end package. The lengths of the store and of the forms package also
  // count the name that follows the store.
  struct [[gnu::packed]] {
    EFI_HII_PACKAGE_LIST_HEADER list{kGuid, sizeof *this};
    EFI_HII_PACKAGE_HEADER forms{sizeof forms + sizeof store + sizeof name, EFI_HII_PACKAGE_FORMS};
    EFI_IFR_VARSTORE_EFI store{{EFI_IFR_VARSTORE_EFI_OP, sizeof store + sizeof name, 0},
                               1,
                               {},
                               VariableStore::kPersistent,
                               2};
    char name[2] = "A";
    EFI_HII_PACKAGE_HEADER end{sizeof end, EFI_HII_PACKAGE_END};
  } packages;
  // The node is type 1, subtype 2, length 5 and payload AB, followed by the end node. In hex that
  // is the PATH 01020500ab7fff0400 used below, which is how routing finds this package list.
  const Bytes path = MakePath({{HARDWARE_DEVICE_PATH, HW_PCCARD_DP, {0xAB}}});
  auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  EFI_HII_HANDLE handle = nullptr;
  database->NewPackageList(database, &packages.list, core.handles().Install(AsPath(path)), &handle);
  core.variables().Set(u"A", {}, Bytes{0x11, 0x22});

  auto* routing = LocateProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>();
  const auto header = u"GUID=" + std::u16string(32, u'0') + u"&NAME=0041&PATH=01020500ab7fff0400";
  const auto change = header + u"&OFFSET=1&WIDTH=1&VALUE=99";
  const char16_t* progress = nullptr;
  char16_t* answer = nullptr;
  ASSERT_EQ(routing->RouteConfig(routing, change.c_str(), &progress), EFI_SUCCESS);
  // A request with a header alone asks for the whole store. The variable was 11 22 and the change
  // set byte 1 to 99, so the bytes 11 99 come back as 9911.
  ASSERT_EQ(routing->ExtractConfig(routing, header.c_str(), &progress, &answer), EFI_SUCCESS);
  EXPECT_EQ(PoolPtr<char16_t>(answer).get(), header + u"&OFFSET=0000&WIDTH=0002&VALUE=9911");
}

TEST(HostCore, StartsAProgramFromADisk) {
  Core core;
  core.AddDisk(DiskKind::kSata, 0);
  Disk& disk = core.AddDisk(DiskKind::kSata, 1);
  disk.AddProgram(u"\\efi\\os\\loader.efi", [&](EFI_HANDLE image) {
    // Two disks of the same kind are present, so this shows that the image was loaded from the
    // disk whose path was given.
    EXPECT_EQ(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image)->DeviceHandle, disk.handle());
    return EFI_ABORTED;
  });
  disk.AddFile(u"\\text", {1, 2, 3});
  EFI_HANDLE image = nullptr;
  const auto load = [&](std::u16string_view name) {
    const Bytes path = disk.PathOf(name);
    return BootServices().LoadImage(true, ImageHandle(), AsPath(path), nullptr, 0, &image);
  };
  EXPECT_EQ(load(u"\\missing"), EFI_NOT_FOUND);
  // The file exists but is no program, which gives another status than a missing file.
  EXPECT_EQ(load(u"\\text"), EFI_UNSUPPORTED);
  // The program was added in lower case, so the lookup must ignore case.
  ASSERT_EQ(load(u"\\EFI\\OS\\LOADER.EFI"), EFI_SUCCESS);
  EXPECT_EQ(BootServices().StartImage(image, nullptr, nullptr), EFI_ABORTED);
  // The image is unloaded once it returns, so its handle no longer carries the protocol. No file
  // stays open either, not even from the two failed loads.
  EXPECT_EQ(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image), nullptr);
  EXPECT_EQ(disk.open_files(), 0u);
}

}  // namespace
}  // namespace parlen::host
