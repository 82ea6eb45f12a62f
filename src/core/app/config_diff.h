#pragma once

#include "app/workspace.h"

#include <string>
#include <vector>

// Two configurations compared for a reviewer: the communication settings key
// by key, and the rules matched by position and sentence rather than by row
// number (added, removed, changed field by field).
namespace vantorel {

// One line per difference, in file order; empty when the two are equal.
// Throws File_Error for a file that does not parse.
std::vector<std::string> Diff_Configurations(const Workspace& a, const Workspace& b);

} // namespace vantorel
