// Where a registration is kept: "registration.txt" in the program's own folder (the only place
// the program writes to).
#pragma once

// The folder of the running program, without its trailing backslash (a drive root keeps it).
void ProgramFolder(char* folder, unsigned size);

// A name and an e-mail address a registration can be made with: both filled in, and the
// address of the form someone@somewhere.
int IsValidRegistration(const char* name, const char* email);

// Writes "Name: ...\r\nE-mail: ...\r\n" to registration.txt beside the program, replacing an
// earlier one. 0 when it cannot be written (a read-only medium).
int SaveRegistration(const char* name, const char* email);
