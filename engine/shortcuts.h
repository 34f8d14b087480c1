// Start-menu entries of an installation: the program group folder, shell links (.lnk),
// Internet shortcuts (.url), the program that opens a file type, and entry names that make
// the Start menu list a group's entries in a chosen order. Every folder and file made here is
// recorded in the session; with the session's real flag 0 nothing is made or recorded.
#pragma once
#include "install_session.h"

// The folder "<Programs menu>\<group>", its missing folders created and recorded (existing
// ones only with INSTALL_SHARED in flags). The result lives in one buffer that the next call
// overwrites. Null without a session or with a null or empty group name, when the shell cannot name the Programs
// folder, or when the group path would not fit in MAX_PATH.
char* GetProgramGroupFolder(InstallSession* session, const char* groupName, int flags);

// Writes a shell link and records it. Target, working folder and icon without a root are taken
// in the session's destFolder; the link path and arguments are used as given. Returns
// INSTALL_NO_SESSION, INSTALL_OK without a target (nothing done), INSTALL_NOT_FOUND without a
// link path, INSTALL_CANNOT_WRITE when the link cannot be written, else the recording's status.
int CreateShortcut(InstallSession* session, const char* target, const char* linkPath, const char* arguments,
                   const char* workingFolder, const char* iconPath, int iconIndex, int flags);

// The links of an installation saved together at its end, each on a thread of its own: the
// shell takes a while over every save (Wine tries to start its menu builder each time), and
// the saves need not wait for each other. From BeginLinkSaves to EndLinkSaves, CreateShortcut
// records its link as ever and starts its thread, which makes the link object and keeps the
// save for the end (the status is then the recording's). The saves wait for the end because a
// folder's access test looks at every file in it, and a link being saved is a file in use.
// SaveKeptLinks lets every kept save run, waits for them and then makes a step-complete
// report, where the installation may be abandoned as after any step. EndLinkSaves with save 1
// lets every save still kept run; with save 0 (an installation abandoned, whose records are
// undone) none. Both return once the threads have ended, handling the calling thread's messages
// meanwhile; call EndLinkSaves before the log is closed or anything is undone. The calling
// thread's COM is set up at the first link and stays, as a save in place leaves it.
enum { LINK_SAVES_MAX = 8 };
struct LinkSave;
struct LinkSaves {
    InstallSession* session;
    HANDLE end;        // set at EndLinkSaves; null when it could not be made (saves in place)
    volatile int saving;
    int comReady;      // 0 not asked yet, 1 set up, -1 failed (the saves are then made in place)
    LinkSave* kept[LINK_SAVES_MAX];
    unsigned count;
};
void BeginLinkSaves(InstallSession* session, LinkSaves* saves);
void SaveKeptLinks(InstallSession* session);
void EndLinkSaves(LinkSaves* saves, int save);

// Saves a link through the shell's link object; 1 when saved, else 0. Without a working
// folder the link works in the target's folder (a drive root keeps its backslash).
int CreateShellLink(const char* target, const char* linkPath, const char* arguments, const char* workingFolder,
                    const char* iconPath, int iconIndex);

// "<group folder>\<entry>.lnk" pointing at the target; does nothing for missing names.
void AddGroupShortcut(InstallSession* session, const char* groupName, const char* entryName, const char* target,
                      const char* arguments, const char* iconPath, int iconIndex);

// "<group folder>\<entry>.url" holding [InternetShortcut] URL=<web address>.
void AddGroupUrl(InstallSession* session, const char* groupName, const char* entryName, const char* webAddress);

// 1 and the program path of the command that opens files of the extension (".url") in the
// buffer of MAX_PATH bytes; 0 when no program is registered.
int FindOpenCommand(const char* extension, char* buffer);

// Replaces every entry up to the first null by a heap copy (release each with FreeIfNotNull),
// prefixed with invisible characters where needed so that the Start menu lists the entries in
// array order. An entry whose copy cannot be made becomes null and ends the array.
void OrderMenuNames(char** names);

// <0, 0 or >0 as the Start menu of the running system sorts a against b.
int CompareMenuNames(const char* a, const char* b);
