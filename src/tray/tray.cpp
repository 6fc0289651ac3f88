#include "tray/tray.hpp"

namespace tarvello::tray {

Result<void> build_tray(shell::AppHandle&)
{
    return {};
}

}
