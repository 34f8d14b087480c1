// The amount of physical memory, as the system reports it and as its owner would name it.
#pragma once

// Physical memory in bytes: GlobalMemoryStatusEx where the system has it (looked up at run
// time; it also counts beyond 4 GB), else GlobalMemoryStatus.
unsigned long long TotalPhysicalBytes();

// The installed amount in MB: the reported bytes rounded up to the next multiple of 4 MB,
// since the system keeps back a part (the first megabyte, the kernel's own, a memory hole
// or a graphics chip sharing memory) and memory comes in modules of 4 MB steps. 0 for 0;
// held at the largest int.
int MegabytesOfMemory(unsigned long long bytes);
