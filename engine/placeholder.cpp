#include "install_log.h"
