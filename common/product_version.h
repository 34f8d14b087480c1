// The name and version of this installer system, as every program and library it ships
// carries them in its version resource (a game's own name is not known when they are built).
// Read by the resource compiler and by C++ alike.
#pragma once

#define GI_PRODUCT_NAME "Game Installer"
#define GI_VERSION_MAJOR 1
#define GI_VERSION_MINOR 0
#define GI_VERSION_PATCH 0
#define GI_VERSION_BUILD 0
#define GI_VERSION_TEXT "1.0.0.0"
