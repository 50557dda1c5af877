// Where the program is and where its data is, found from the program's real path (links
// resolved), so that it works through a symlink and from any working directory. Shared by
// the program, the test shell and pellix-search; no Tcl.
#pragma once

#include <string>

// The real path of the running executable (/proc/self/exe, every link resolved), or the
// resolved argv0 when /proc is not mounted and argv0 names a path; empty when neither works.
std::string ExecutablePath(const char *argv0);

// The data directory for a program that lives in programDir, the first of:
//   programDir/lib                     the build tree (and a program kept with its data)
//   programDir/<installedRelative>     installed: ../share/pellix from bin/
// that is a directory holding the marker file (the manual, hintro.thl), returned with links
// and "..": resolved. When neither qualifies, programDir/lib, so that messages name the place
// where the data was expected.
std::string DataDirectoryFor(const std::string &programDir, const char *installedRelative);

// The same for the running executable: DataDirectoryFor its directory with the relative
// path this build installs the data under. Empty when the executable cannot be found.
std::string ProgramDataDirectory(const char *argv0);

// The directory part of a path ("/a/b/c" -> "/a/b", "/c" -> "/").
std::string DirectoryOf(const std::string &path);
