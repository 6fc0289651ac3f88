/*
 * Turns the application's PNG into the pixel layout a StatusNotifierItem sends, and escapes menu
 * texts for dbusmenu.
 */
#include "platform/linux/status_notifier.hpp"

#include "platform/linux/dbus_service.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace tarvello::platform::status_notifier {

Result<IconPixmap> icon_pixmap_from_png(std::string_view png)
{
    GErrorOwner error;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", error.out()));
    if (!loader)
        return make_error("tray", "cannot read PNG: " + dbus::error_text(error));
    // Closing is part of reading: a truncated file may be noticed only there. The close is skipped
    // if the write has failed.
    bool read = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), error.out())
        && gdk_pixbuf_loader_close(loader.get(), error.out());
    // Borrowed from the loader, which outlives it here.
    GdkPixbuf* loaded = read ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!loaded) {
        if (!read)
            gdk_pixbuf_loader_close(loader.get(), nullptr);
        return make_error("tray", "bad application icon: " + dbus::error_text(error));
    }
    // Always four channels of eight bits, whatever the file held.
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0));
    IconPixmap pixmap { gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()), {} };
    // A row may be padded, so rows are reached by the stride and not by width * 4.
    int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    // The cast comes first so that the product is computed in size_t rather than int.
    pixmap.argb.reserve(static_cast<size_t>(pixmap.width) * pixmap.height * 4);
    for (int y = 0; y < pixmap.height; ++y) {
        const guchar* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < pixmap.width; ++x) {
            const guchar* rgba = row + x * 4;
            // The alpha byte moves to the front: R, G, B, A of 10, 20, 30, 255 becomes 255, 10,
            // 20, 30.
            pixmap.argb.insert(pixmap.argb.end(), { rgba[3], rgba[0], rgba[1], rgba[2] });
        }
    }
    return pixmap;
}

std::string menu_label(std::string_view text)
{
    // "a_b" becomes "a__b"; the reserved size is only a starting guess.
    std::string label;
    label.reserve(text.size());
    for (char c : text) {
        label.push_back(c);
        if (c == '_')
            label.push_back('_');
    }
    return label;
}

}
