#pragma once
// The owner of C objects lives in core, shared by every layer that holds one.
#include "core/posse_c.h"
