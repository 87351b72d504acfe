#pragma once

namespace Platform {

// The process-wide I/O policy that keeps the file system from downloading cloud placeholder (dataless) files
// when they are read. Linux has no dataless files, so there is nothing to switch off: the call does nothing
// and answers "not available" (-1 with errno ENOTSUP), which callers ignore.
inline constexpr int IOPOL_TYPE_VFS_MATERIALIZE_DATALESS_FILES = 3;
inline constexpr int IOPOL_SCOPE_PROCESS = 0;
inline constexpr int IOPOL_MATERIALIZE_DATALESS_FILES_OFF = 1;

int setiopolicy_np(int type, int scope, int policy);

} // namespace Platform
