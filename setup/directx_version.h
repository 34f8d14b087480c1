// The installed graphics runtime's version, as the "dxver.dll" beside setup reports it.
#pragma once

// The number that "dxver.dll" reports (setup compares it with 1280); 0 when the library or its
// export is missing.
unsigned GetDirectXVersion();
