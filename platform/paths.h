// Names and paths handled as plain strings, paths in the system's own syntax (its
// separators, see PathSeparators): names compared as DOS compared them, a folder and a
// name joined, a path taken apart or tidied. Nothing here asks the system anything.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether two names are the same when ASCII letters are compared without case, as DOS
// compared its file names ("USER.CON" and "user.con"; other bytes as they are).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// `name` with its ASCII capitals made small ("user.con" for "USER.CON").
std::string LowerCaseName(std::string_view name);

// `name` inside `folder`: the system's separator between them unless `folder` ends in one;
// `name` alone for an empty folder.
std::string JoinPath(std::string_view folder, std::string_view name);

// Whether `path` starts at a root ("/etc", "C:\\Games") rather than at the folder it is
// seen from.
bool IsRootedPath(std::string_view path);

// The folder part of `path`: "." when it has none, the root itself for a name in the root.
std::string FolderOfPath(std::string_view path);

// The last name of `path`, and that name without its extension ("pelmora" for
// ".../pelmora.exe"; a name that only begins with a dot has no extension).
std::string NameOfPath(std::string_view path);
std::string StemOfPath(std::string_view path);

// `path` with "." and empty names left out and each ".." taken back with the name before
// it (a ".." at the root is dropped), written with the system's separator: what
// "/usr/bin/../share/x" stands for, without asking the system ("/usr/share/x").
std::string NormalPath(std::string_view path);

}  // namespace platform
