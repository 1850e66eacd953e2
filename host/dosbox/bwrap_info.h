#pragma once
// bwrap tells the sandboxed process's id on its info pipe, as a small JSON
// object ("child-pid": N). That process is DOSBox: the one whose window the
// display names and to which the interpreter's signals go.

#include <sys/types.h>

namespace qel {

// Reads the info pipe `fd` up to the object's end brace (bwrap keeps the
// pipe open) or its end; 0 when no child's id came.
pid_t ReadSandboxChildPid(int fd);

}  // namespace qel
