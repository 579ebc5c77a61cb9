// Turns member functions into the plain function pointers that UEFI tables and protocols hold.
#pragma once

#include "uefi/system_table.h"

namespace parlen::host {

// The base of a part of the core whose services are called without a "this" argument.
template <typename Part>
class Singleton {
 public:
  ~Singleton() { instance_ = nullptr; }

  static bool Exists() { return instance_ != nullptr; }
  static Part& Instance() { return static_cast<Part&>(*instance_); }

 private:
  friend Part;
  Singleton() { instance_ = this; }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static inline Singleton* instance_ = nullptr;
};

template <typename Member, typename Class>
Class ClassOf(Member Class::*);

// Makes `slot` call `kMember` on the one instance of its class.
template <auto kMember, typename Result, typename... Arguments>
void BindService(Result(EFIAPI*& slot)(Arguments...)) {
  struct Entry {
    static Result EFIAPI Call(Arguments... arguments) {
      return (decltype(ClassOf(kMember))::Instance().*kMember)(arguments...);
    }
  };
  slot = &Entry::Call;
}

// Makes `slot` call `kMember` on the protocol that it is called through, which the member's class
// derives from.
template <auto kMember, typename Result, typename Protocol, typename... Arguments>
void BindMethod(Result(EFIAPI*& slot)(Protocol*, Arguments...)) {
  struct Entry {
    static Result EFIAPI Call(Protocol* self, Arguments... arguments) {
      using Class = decltype(ClassOf(kMember));
      return (const_cast<Class*>(static_cast<const Class*>(self))->*kMember)(arguments...);
    }
  };
  slot = &Entry::Call;
}

// Makes `slot` do nothing but answer `kStatus`.
template <EFI_STATUS kStatus, typename... Arguments>
void BindStatus(EFI_STATUS(EFIAPI*& slot)(Arguments...)) {
  struct Entry {
    static EFI_STATUS EFIAPI Call(Arguments...) { return kStatus; }
  };
  slot = &Entry::Call;
}

}  // namespace parlen::host
