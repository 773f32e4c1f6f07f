#include "config/app_configuration.h"

namespace lumvale {

AppConfiguration build_configuration() { return AppConfiguration{}; }

}  // namespace lumvale
