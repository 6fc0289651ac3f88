#pragma once

// The owners of GLib handles. Only the floors that speak GLib include this: the shell's GTK
// backend and the platform backends. Module headers above them stay free of GLib.
//
// Every owner here adopts what it is given: it takes over the reference (or the allocation) the
// caller holds and adds none. To keep a borrowed handle, take a reference first and hand that
// over: `GObjectPtr<GtkWidget>(GTK_WIDGET(g_object_ref(widget)))`.

#include <glib-object.h>

#include <memory>

namespace tarvello {

// A stateless deleter that gives a non-null handle to `Release`.
template<auto Release>
struct ReleaseWith {
    template<typename T>
    void operator()(T* handle) const
    {
        if (handle)
            Release(handle);
    }
};

template<typename T, auto Release>
using GLibPtr = std::unique_ptr<T, ReleaseWith<Release>>;

using GObjectUnref = ReleaseWith<g_object_unref>;
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A variant handed over floating must be sunk first: `GVariantPtr(g_variant_ref_sink(value))`.
using GVariantPtr = GLibPtr<GVariant, g_variant_unref>;
using GVariantIterPtr = GLibPtr<GVariantIter, g_variant_iter_free>;
using GBytesPtr = GLibPtr<GBytes, g_bytes_unref>;
// Text and plain arrays GLib allocated (the list's cells only; their contents are not freed).
template<typename T>
using GFreePtr = GLibPtr<T, g_free>;
using GCharPtr = GFreePtr<char>;
using GListPtr = GLibPtr<GList, g_list_free>;

// Holds the GError a GLib call fills in through `out()`, and frees it when destroyed or filled
// again. Read it where the call failed and turn it into our own error there.
class GErrorOwner {
public:
    GErrorOwner() = default;
    GErrorOwner(const GErrorOwner&) = delete;
    GErrorOwner& operator=(const GErrorOwner&) = delete;
    ~GErrorOwner() { g_clear_error(&m_error); }

    // For a call's `GError**` argument; frees what an earlier call left.
    GError** out()
    {
        g_clear_error(&m_error);
        return &m_error;
    }

    const GError* get() const { return m_error; }
    const GError* operator->() const { return m_error; }
    explicit operator bool() const { return m_error != nullptr; }

    // The failure's text, or `fallback` when the call set none.
    const char* message_or(const char* fallback) const { return m_error && m_error->message ? m_error->message : fallback; }

private:
    GError* m_error { nullptr };
};

}
