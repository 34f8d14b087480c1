// DirectX versions as this library reports them: major * 256 + minor (5.0 is 1280, 6.1 is
// 1537), 0 for none. A letter release (6.1a, 9.0c) counts as its number.
#pragma once

inline unsigned DirectXVersion(unsigned major, unsigned minor) { return major * 256 + minor; }
inline unsigned DirectXMajor(unsigned version) { return version / 256; }
