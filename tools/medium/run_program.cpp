/*
 * Runs a child with empty standard input and its two outputs sent to scratch files, waits for it,
 * then reads the files back and removes them. Files instead of pipes let the child write much to
 * either output without blocking while the parent only waits. The argument list must hold at least
 * the program's name.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include "table_bytes.h"

extern char** environ;

namespace {

std::string ScratchFile()
{
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char path[] = "/tmp/medium-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::string();
    close(fd);
    return path;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, std::string* output, std::string* errors)
{
    std::string outPath = ScratchFile(), errPath = ScratchFile();
    if (outPath.empty() || errPath.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    pid_t child;
    // posix_spawnp returns an error number instead of setting errno; child is only meaningful when
    // it returns 0.
    int rc = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc == 0 && waitpid(child, &status, 0) != child) rc = -1;
    ReadFileBytes(outPath.c_str(), *output);
    ReadFileBytes(errPath.c_str(), *errors);
    remove(outPath.c_str());
    remove(errPath.c_str());
    if (rc != 0) return -1;
    // A child ended by a signal has no exit code and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
