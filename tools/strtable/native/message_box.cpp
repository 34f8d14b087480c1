/*
 * Prints caption and text on standard error and answers OK without waiting.
 */
#include <windows.h>
#include <cstdio>

int MessageBoxA(HWND, const char* text, const char* caption, unsigned)
{
    fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    return IDOK;
}
