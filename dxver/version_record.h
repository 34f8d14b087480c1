// The version the DirectX installer records: HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\DirectX,
// value "Version", a text "4.MM.NN.BBBB" (4.05.00.0155 is DirectX 5.0, 4.06.02.0436 is 6.1).
// It names the minor release, which the libraries alone do not show.
#pragma once

// The recorded text, empty when there is none (size includes the terminating zero).
void ReadVersionRecord(char* text, unsigned size);

// The release a record names, 0 for a text that is no such record:
//   4.02 is 1.0, 4.03 is 2.0, 4.04 is 3.0, 4.05.00 is 5.0 and 4.05.01 is 5.2, 4.06.00 is 6.0
//   and 4.06.02 / 4.06.03 are 6.1, and from 4.07 on 4.MM.NN is MM.NN (4.08.01 is 8.1).
unsigned VersionFromRecord(const char* text);

// What the system has: the probed release, refined by the record when the record names a
// later minor release of the same major one. A record without the libraries counts for
// nothing (the files are gone), nor does a record of another major release.
unsigned InstalledVersion(unsigned probed, unsigned recorded);
