#pragma once
// The modal runner lives with the platform's dialogs.

#include "platform/ui/Modal.h"
