// Files of a run: the existence test, loading the input whole, and saving the output so
// that nothing the user had is ever replaced and no half-written file is ever left.
#pragma once

#include <string>
#include <string_view>

namespace chordwright {

// True for anything at `path` that is not a folder (a folder counts as absent).
bool FileExists(const std::string& path);

// The file's bytes. Throws ConversionError "Cannot open file <path>".
std::string LoadFile(const std::string& path);

// Writes the pieces, in order, to a new file at `path`: first to a temporary file in the
// same folder, which is then linked into place only if the name is still free. Throws
// ConversionError "Cannot create file <path>" when the file cannot be created, written or
// put in place; the temporary file is removed in every case.
void SaveNewFile(const std::string& path, std::initializer_list<std::string_view> pieces);

}  // namespace chordwright
