#pragma once
// The printouts' failure: a Portuguese sentence fit for a message box or the
// event log.

#include <stdexcept>

namespace fiscora::relatorio {

class ErroRelatorio : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace fiscora::relatorio
