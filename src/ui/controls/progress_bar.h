// A bar that fills from the left, with the percentage in its middle.
#pragma once

#include "graphics/layer.h"
#include "ui/controls/control_base.h"

namespace parlen {

class ProgressBar final : public ControlBase {
 public:
  // `current` is cut to `total`. A total of 0 shows an empty bar.
  void SetValue(uint32_t total, uint32_t current);

  EFI_STATUS SetFocus(bool) override { return EFI_UNSUPPORTED; }
  // EFI_ABORTED when the values were set, but come to those that it shows already.
  EFI_STATUS Draw() override;

 private:
  struct Progress {
    uint32_t total = 0;
    uint32_t current = 0;
    // The part of `whole` that is done.
    int Of(int whole) const;
    bool operator==(const Progress&) const = default;
  };

  void Render();

  Progress value_;
  Progress drawn_;
  bool picture_is_current_ = false;
  Layer layer_;
};

}  // namespace parlen
