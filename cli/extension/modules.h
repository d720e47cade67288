#pragma once

#include "core/base_class.h"

namespace trelvon {}  // namespace trelvon
