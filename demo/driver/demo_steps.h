// What the driver tells the person waiting on it, the screenshots it saves and the
// programs it starts.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

// One line of progress on standard output, flushed at once ("  " before it).
void Say(const char* format, ...);
// A failure: one line on standard output; the caller then ends with exit code 1.
bool Fail(const char* format, ...);

// Where screenshots go: FOLDER\NN-name.png when numbered (the order of a run), else
// FOLDER\name.png.
struct Shots {
    std::string folder;
    bool numbered = true;
    int count = 0;
};
// Saves the window (frame included) once what it shows has reached the screen.
bool ShootWindow(Shots* shots, const std::string& name, HWND window);
// Saves an image already taken from the screen (RGB rows, top to bottom).
bool SaveShot(Shots* shots, const std::string& name, int width, int height, const std::vector<unsigned char>& rgb);
// Saves a rectangle of the screen once the window's process has drawn it.
bool ShootArea(Shots* shots, const std::string& name, HWND window, RECT area);
// Saves the whole screen.
bool ShootScreen(Shots* shots, const std::string& name);
// Waits until a window's process has drawn it: until it is idle, at most a second.
void LetDraw(HWND window);

typedef std::vector<std::pair<std::string, std::string>> Environment;

// Starts a program with the driver's environment plus the given variables, in its folder.
bool StartProgram(const std::string& program, const std::string& arguments, const Environment& extra,
                  PROCESS_INFORMATION* started);
// Opens a file (a shell link, for one) as the shell opens it; false when the shell refused.
// The shell does not always tell which process it started (it does not for a link).
bool OpenAsShell(const std::string& file);

// The process of a window, opened to wait on it (null when it cannot be opened).
HANDLE ProcessOfWindow(HWND window);
bool Ended(HANDLE process);
