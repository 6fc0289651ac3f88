#include "thumbbar/thumbbar.hpp"

namespace tarvello::thumbbar {

// Linux desktops have no toolbar in the taskbar's window preview; the media controls (MPRIS) and
// the tray carry the same buttons there.
Result<std::unique_ptr<ThumbbarBackend>> create_thumbbar_backend(shell::Window&)
{
    return make_error("thumbbar", "this desktop has no taskbar thumbnail toolbar");
}

}
