// The platform started headless in this process on the build's own data, as
// the program's --replay starts it, with the save folder in a scratch folder:
// for tests and tools that play the recorded game in-process. Header-only, so
// each user links only the layers it already links.
#pragma once

#include <unistd.h>

#include <string>

#include "core/core.h"
#include "fixtures.h"
#include "media/media.h"
#include "records/records.h"

namespace fixtures {

// False when the build's folder or the platform cannot be entered. `mix`:
// whether the mixer makes sound (drawing is always off).
inline bool StartHeadlessOnBuild(const std::string& tag, bool mix) {
    if (chdir(LT_BUILD_DIR) != 0) return false;
    records::SetSaveDir(TempDir(tag));
    media::SetArchiveEnabled(true);
    media::Config config;
    config.headless = true;
    if (media::Start(config) != media::StartResult::kOk) return false;
    media::SetArchiveExtension("qv");
    media::SetArchiveKey(core::kArchiveKey);
    media::SetDrawingDisabled(true);
    if (!mix) media::SetMixingDisabled(true);
    core::FillSineTable();
    return true;
}

}  // namespace fixtures
