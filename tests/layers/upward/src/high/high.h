#pragma once
#include "low/low.h"
#include "high_part.h"
