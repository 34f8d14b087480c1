// Damage in install logs: lines whose fields do not parse (a body cut short ends inside a
// record; a byte lost or inserted shifts every later byte off its key, so the rest unscrambles
// to noise), and bytes after a NUL that the reader never reaches. The remover looks for it
// before it removes anything: the records of a damaged part are never undone, and what they
// named stays on the disk.
#pragma once

struct LogDamage {
    unsigned records;        // lines that parse, in every log of the list
    unsigned damagedLines;   // lines that do not (a NUL with bytes after it counts as one)
    unsigned damagedLogs;    // logs that hold such lines
};

// Reads every log of a log path list (NUL-separated, ended by an empty string) and counts what
// parses and what does not. A log that cannot be opened or is not a log counts nothing.
void FindLogDamage(const char* logList, LogDamage* damage);

// The damage of one log's body (unscrambled, NUL-terminated; length: the bytes read).
void FindBodyDamage(const char* body, unsigned length, LogDamage* damage);
