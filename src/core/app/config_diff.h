#pragma once

#include "app/workspace.h"

#include <string>
#include <vector>

// Two configurations compared for a reviewer by what they mean: the
// communication settings key by key (a missing key as the value it means), the
// rules matched by position and sentence (added, removed, changed where the
// access window shows a field otherwise), and the image fields that differ.
// Two configurations are equal exactly when their images and what their
// windows show are.
namespace vantorel {

// One line per difference, in file order; empty when the two are equal.
// Throws File_Error for a file that does not parse.
std::vector<std::string> Diff_Configurations(const Workspace& a, const Workspace& b);

} // namespace vantorel
