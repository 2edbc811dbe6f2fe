#include "trigger_line.h"
