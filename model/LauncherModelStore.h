#pragma once
// The store behind a launcher model, for tests that look into the file the
// model keeps. The views never include this: they see the model only.
#include "config/uXMLConfig.h"
#include "model/LauncherModel.h"

namespace dorvane {

struct TLauncherModelStore {
  // The open launcher's store; null when none is open.
  static TXMLConfig* Of(const TLauncherModel& model) noexcept { return model.store_.get(); }
};

}  // namespace dorvane
