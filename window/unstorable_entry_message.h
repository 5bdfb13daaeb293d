#pragma once

#include "core/entry_encoding.h"

#include <QString>

namespace ostrane {

// Why a new entry cannot be added, in words that name the box to change. The entry line is the
// program name, " : ", the user name, " : " and the password, with the given field lengths.
QString unstorableEntryMessage(const Unstorable &why, int programLength, int userLength, int passwordLength);

} // namespace ostrane
