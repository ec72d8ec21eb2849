#pragma once
#include "host/common/script.h"
