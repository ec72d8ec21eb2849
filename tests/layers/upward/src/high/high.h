#pragma once
#include "high_part.h"
#include "low/low.h"
