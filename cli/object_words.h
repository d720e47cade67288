#pragma once

#include "core/dispatch.h"

namespace trelvon {

// Every object word of the command language.
const DispatchTable& objectWords();

}  // namespace trelvon
