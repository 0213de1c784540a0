#pragma once
#include "engine/Subject.h"

namespace services {

// A rewarded-video notification carries nothing but the fact that it happened.
struct AdNotice {};
using AdNotification = engine::Subject<AdNotice>;

}  // namespace services
