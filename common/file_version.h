// File version and last-write time comparison (1: first is newer, -1: second is newer,
// 0: neither or no decision, -2: neither file has a version text).
#pragma once

char* GetVersionText(const char* path);
int CompareVersionTexts(const char* first, const char* second);
int CompareFileVersions(const char* first, const char* second);
int CompareFileTimes(const char* first, const char* second);
