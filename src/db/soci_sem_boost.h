#pragma once
// Debian builds SOCI with Boost support, which makes its headers include
// Boost. Nothing here binds Boost types, so the Boost parts are switched off
// before the headers are read (they are templates only; the library's ABI
// does not depend on them). Include this instead of <soci/soci.h>.

#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME
#include <soci/soci.h>
