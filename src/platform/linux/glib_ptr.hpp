#pragma once

// The one owner of a GObject reference. Only the floors that speak GLib include it: the shell's
// GTK backend and the platform backends. Module headers above them stay free of GLib.

#include <glib-object.h>

#include <memory>

namespace tarvello {

// Adopts the reference it is given (it does not add one) and drops it when destroyed.
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}
