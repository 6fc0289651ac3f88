/*
 * Maps a failed disk operation's errno to one of two page-facing errors.
 */
#include "offline/errors.hpp"

#include <cerrno>

namespace tarvello::offline {

CommandError storage_error(int error_number)
{
    if (error_number == ENOSPC || error_number == EDQUOT)
        return errors::kStorageFull;
    return errors::kNotSaved;
}

}
