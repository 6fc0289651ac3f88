// The frameless window's resize edges, and the move and resize drags the page starts.

#include "shell/gtk_internal.hpp"

namespace tarvello::shell {

namespace {

// South-west leaves the switch and shares the final return, so a value outside the listed cases
// also ends up there.
GdkWindowEdge to_gdk_edge(ResizeEdge edge)
{
    switch (edge) {
    case ResizeEdge::North:
        return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::South:
        return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::East:
        return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::West:
        return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::NorthEast:
        return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::NorthWest:
        return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::SouthEast:
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::SouthWest:
        break;
    }
    return GDK_WINDOW_EDGE_SOUTH_WEST;
}

// The resize strips of a frameless window: how thick they are, and how far from a corner a
// press still resizes both edges of that corner.
constexpr int kResizeBorder = 5;
constexpr int kResizeCorner = 16;
constexpr const char* kStripSideKey = "tarvello-strip-side";

// Kept as an integer in the widget's object data. Top is 0, which is also what a strip without
// that data would read as.
enum class StripSide {
    Top,
    Bottom,
    Left,
    Right,
};

// Turns a position inside a strip into the edge or corner to resize. On a top strip 800 wide, x =
// 10 is below 16 and gives north-west, x = 783 gives north, and x = 784 reaches 800 - 16 and gives
// north-east.
GdkWindowEdge strip_edge(GtkWidget* strip, double x, double y)
{
    auto side = static_cast<StripSide>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(strip), kStripSideKey)));
    int width = gtk_widget_get_allocated_width(strip);
    int height = gtk_widget_get_allocated_height(strip);
    // Only the position along the strip's long side matters. On a strip shorter than twice the
    // corner length both tests can hold, and the left or top corner wins because it is asked
    // first.
    bool first = (side == StripSide::Top || side == StripSide::Bottom) ? x < kResizeCorner : y < kResizeCorner;
    bool last = (side == StripSide::Top || side == StripSide::Bottom) ? x >= width - kResizeCorner : y >= height - kResizeCorner;
    switch (side) {
    case StripSide::Top:
        return first ? GDK_WINDOW_EDGE_NORTH_WEST : last ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH;
    case StripSide::Bottom:
        return first ? GDK_WINDOW_EDGE_SOUTH_WEST : last ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH;
    case StripSide::Left:
        return first ? GDK_WINDOW_EDGE_NORTH_WEST : last ? GDK_WINDOW_EDGE_SOUTH_WEST : GDK_WINDOW_EDGE_WEST;
    case StripSide::Right:
        break;
    }
    return first ? GDK_WINDOW_EDGE_NORTH_EAST : last ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_EAST;
}

// The names are CSS cursor names, which GDK looks up in the cursor theme.
const char* edge_cursor_name(GdkWindowEdge edge)
{
    switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
        return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH:
        return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
        return "ne-resize";
    case GDK_WINDOW_EDGE_WEST:
        return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
        return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
        return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH:
        return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
        break;
    }
    return "se-resize";
}

// The pointer's position on the screen, for drags the page starts on a button press.
std::optional<std::pair<int, int>> pointer_root_position(GtkWindow* window)
{
    // A display can lack a seat, and a seat can lack a pointer; each step passes null on, so one
    // check covers them all.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return std::pair { x, y };
}

}

// Lays four strips over the page, one along each side. The handlers get this object as a bare
// pointer, so it must outlive the strips' signals.
void GtkWindowImpl::add_resize_strips(GtkOverlay* overlay)
{
    // Neighbouring strips overlap in a 5 by 5 square at each corner. Which one catches the pointer
    // there does not matter: at the top left, both the top and the left strip give north-west.
    for (auto side : { StripSide::Top, StripSide::Bottom, StripSide::Left, StripSide::Right }) {
        GtkWidget* strip = gtk_event_box_new();
        // An input-only window: nothing is drawn over the page, only the pointer is caught.
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(strip), FALSE);
        gtk_widget_add_events(strip, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
        g_object_set_data(G_OBJECT(strip), kStripSideKey, GINT_TO_POINTER(static_cast<int>(side)));
        bool horizontal = side == StripSide::Top || side == StripSide::Bottom;
        // A request of -1 sets no minimum for the long side, which the fill alignment below
        // stretches over the window; only the thickness is fixed.
        gtk_widget_set_size_request(strip, horizontal ? -1 : kResizeBorder, horizontal ? kResizeBorder : -1);
        gtk_widget_set_halign(strip, horizontal ? GTK_ALIGN_FILL : side == StripSide::Left ? GTK_ALIGN_START : GTK_ALIGN_END);
        gtk_widget_set_valign(strip, !horizontal ? GTK_ALIGN_FILL : side == StripSide::Top ? GTK_ALIGN_START : GTK_ALIGN_END);
        g_signal_connect(strip, "motion-notify-event", G_CALLBACK(on_resize_motion), this);
        g_signal_connect(strip, "button-press-event", G_CALLBACK(on_resize_press), this);
        gtk_overlay_add_overlay(overlay, strip);
        m_resize_strips.push_back(strip);
    }
}

// Has to run after each change of m_resizable or m_state, as the strips do not follow these by
// themselves. Hidden strips catch nothing, so in a maximized, fullscreen or tiled window the
// outermost pixels belong to the page again.
void GtkWindowImpl::update_resize_strips()
{
    constexpr auto kFixedStates = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED;
    bool free = m_resizable && (m_state & kFixedStates) == 0;
    for (GtkWidget* strip : m_resize_strips)
        gtk_widget_set_visible(strip, free);
}

// The cursor is chosen anew on every motion because a single strip covers a side and two corners.
gboolean GtkWindowImpl::on_resize_motion(GtkWidget* strip, GdkEventMotion* event, gpointer)
{
    GdkDisplay* display = gtk_widget_get_display(strip);
    // A theme without this cursor gives null, and the strip then shows its parent window's cursor.
    GObjectPtr<GdkCursor> cursor(gdk_cursor_new_from_name(display, edge_cursor_name(strip_edge(strip, event->x, event->y))));
    gdk_window_set_cursor(event->window, cursor.get());
    return TRUE;
}

gboolean GtkWindowImpl::on_resize_press(GtkWidget* strip, GdkEventButton* event, gpointer self)
{
    auto* window = static_cast<GtkWindowImpl*>(self);
    // GTK reports a double click as a further event of another type, so the type test keeps it
    // from starting a second drag. FALSE lets the event travel on to other handlers.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY || !window->m_window)
        return FALSE;
    // The window manager holds the drag to the window's minimum size from its geometry hints.
    gtk_window_begin_resize_drag(window->m_window, strip_edge(strip, event->x, event->y), static_cast<gint>(event->button),
        static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

// Returns false without a window or a pointer. True only says that the window manager was asked to
// move the window.
bool GtkWindowImpl::start_dragging()
{
    auto pointer = m_window ? pointer_root_position(m_window) : std::nullopt;
    if (!pointer)
        return false;
    // The page's request carries no GDK event, so the primary button is given as 1, the pointer is
    // looked up afresh, and GDK_CURRENT_TIME stands in for the press's time.
    gtk_window_begin_move_drag(m_window, 1, pointer->first, pointer->second, GDK_CURRENT_TIME);
    return true;
}

// Works as start_dragging does, but the page names the edge, so neither the strips nor their
// corner lengths play a part.
bool GtkWindowImpl::start_resize_dragging(ResizeEdge edge)
{
    auto pointer = m_window ? pointer_root_position(m_window) : std::nullopt;
    if (!pointer)
        return false;
    gtk_window_begin_resize_drag(m_window, to_gdk_edge(edge), 1, pointer->first, pointer->second, GDK_CURRENT_TIME);
    return true;
}

}
