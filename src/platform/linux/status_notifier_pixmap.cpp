#include "platform/linux/status_notifier.hpp"

#include "platform/linux/dbus_service.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace tarvello::platform::status_notifier {

Result<IconPixmap> icon_pixmap_from_png(std::string_view png)
{
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (!loader)
        return make_error("tray", "cannot read PNG: " + dbus::take_error_text(error));
    bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error)
        && gdk_pixbuf_loader_close(loader, &error);
    GdkPixbuf* loaded = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!loaded) {
        if (!read)
            gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
        return make_error("tray", "bad application icon: " + dbus::take_error_text(error));
    }
    // Always four channels of eight bits, whatever the file held.
    GdkPixbuf* pixbuf = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
    g_object_unref(loader);
    IconPixmap pixmap { gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), {} };
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    pixmap.argb.reserve(static_cast<size_t>(pixmap.width) * pixmap.height * 4);
    for (int y = 0; y < pixmap.height; ++y) {
        const guchar* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < pixmap.width; ++x) {
            const guchar* rgba = row + x * 4;
            pixmap.argb.insert(pixmap.argb.end(), { rgba[3], rgba[0], rgba[1], rgba[2] });
        }
    }
    g_object_unref(pixbuf);
    return pixmap;
}

std::string menu_label(std::string_view text)
{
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
