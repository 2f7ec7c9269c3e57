#pragma once
// Readable Qt strings in test failure messages.

#include "support/QtPrint.h"
