// What DirectX the system really has: each release added libraries, exports and interfaces
// that older ones lack, and the newest one present names the release.
#pragma once

// The highest release whose mark is present, 0 when none is:
//   1.0 ddraw.dll with DirectDrawCreate       2.0 the IDirectDraw2 interface
//   3.0 dinput.dll with DirectInputCreateA    5.0 IDirect3D2, or DirectSoundCaptureCreate
//   6.0 the IDirectDraw4 interface            6.1 dmusic.dll (DirectMusic)
//   7.0 DirectDrawCreateEx                    8.0 d3d8.dll with Direct3DCreate8
//   9.0 d3d9.dll with Direct3DCreate9 (later runtimes keep it and count as 9.0)
// The libraries are loaded by name at run time and freed again.
unsigned ProbeRuntimeVersion();
