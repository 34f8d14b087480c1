// The registration form: a name and an e-mail address, Register and Cancel.
#pragma once
#include <windows.h>

// Runs the form modally over the owner; 1 when a registration was saved.
int RunRegistrationForm(HINSTANCE instance, HWND owner);
