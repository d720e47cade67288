#pragma once

// The module kit: all that an ordinary command module includes.

// IWYU pragma: begin_exports
#include <fmt/core.h>

#include "core/base_class.h"
#include "core/checks.h"
#include "core/display.h"
#include "core/numbering.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/stopping.h"
#include "core/tables.h"
#include "platform/text.h"
// IWYU pragma: end_exports
