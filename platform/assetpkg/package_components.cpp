// The components are header-only forwarders; this unit keeps their vtables here.
#include "assetpkg/package_components.h"
