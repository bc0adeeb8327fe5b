// Stand-ins for operations whose own modules are still being written; each
// goes when its module lands.
#include "ResultData.h"


