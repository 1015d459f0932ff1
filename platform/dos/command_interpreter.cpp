#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/dos.h"

namespace pc {

CommandInterpreter::CommandInterpreter(const DosDirectory& files, int input_fd, int output_fd)
    : files_(files), input_fd_(input_fd), output_fd_(output_fd) {}

int CommandInterpreter::run(std::string_view line) const {
    // Minimal form: the host shell in the current directory.
    const std::string command(line);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::chdir(files_.directory().c_str()) != 0) ::_exit(127);
        if (input_fd_ >= 0) ::dup2(input_fd_, 0);
        if (output_fd_ >= 0) { ::dup2(output_fd_, 1); ::dup2(output_fd_, 2); }
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace pc
