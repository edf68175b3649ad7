#include "junctions/CostSC.h"
