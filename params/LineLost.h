#pragma once
// The line-lost rule of the pages is the shell's (shell/LineLost.h): the set-point fields below the
// pages use it too.

#include "shell/LineLost.h"
