#pragma once

namespace fiscora {

// Every program calls this first: the database client converts file names
// with the process locale (and fixes that choice at its first call), so the
// user's UTF-8 locale must be in force; numbers stay in the C form so that
// no library reads or writes a decimal comma behind our back.
void preparaLocalidade();

}  // namespace fiscora
