/*
 * Reads files at paths fixed at compile time into function-local statics, so a missing file throws
 * from file_size on first use, and later calls share the same bytes.
 */
#include "host/built_files.h"

#include <filesystem>
#include <fstream>

namespace parlen::host {
namespace {

Bytes ReadFile(const char* path) {
  Bytes bytes(std::filesystem::file_size(path));
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  return bytes;
}

}  // namespace

const Bytes& BuiltVolumeImage() {
  static const Bytes image = ReadFile(PARLEN_SETUP_VOLUME);
  return image;
}

const Bytes& BuiltPackageList() {
  static const Bytes list = ReadFile(PARLEN_SETUP_PACKAGE_LIST);
  return list;
}

}  // namespace parlen::host
