#pragma once
// One new window per user action (see ActionQuota).
#include "web/navigation/ActionQuota.h"

namespace web {

using WindowQuota = ActionQuota;

}  // namespace web
